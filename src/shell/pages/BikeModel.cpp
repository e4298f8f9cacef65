/*
 * Holds the coded choice lists of the engine-model page and converts the per-channel lobe settings
 * between the settings image and LobeChannels. It also derives from the image which controls of
 * the page are visible and enabled, and formats the unit's 150-byte info block into texts.
 * LoadLobes and StoreLobes both read the sync method from the image first, so that byte must be
 * set before storing lobes. BikeControlStates reads only the image and returns a flat list of
 * control names with their states.
 */
#include "shell/pages/BikeModel.h"

#include <cstdio>
#include <ctime>

#include "settings/Layout.h"

namespace ravset::shell {

using namespace settings;

namespace {

// Code and three-language text of each bike model; the codes are not contiguous.
constexpr CodedItem kBike[] = {
    {7,
     "###Classic (1 lobe per revolution, 1-2 pick-ups)##Klassisch (1 Nocken pro Umdrehung, 1-2 "
     "Geber)##Klasický (1 palec na otáčku, 1-2 snímače)"},
    {28,
     "###Classic (2 lobe per revolution, 1-2 pick-ups)##Klassisch (2 Nocken pro Umdrehung, 1-2 "
     "Geber)##Klasický (2 palce na otáčku, 1-2 snímače)"},
    {29,
     "###Classic (3 lobe per revolution, 1 pick-up)##Klassisch (3 Nocken pro Umdrehung, 1 "
     "Geber)##Klasický (3 palce na otáčku, 1 snímač)"},
    {30,
     "###Classic (1 lobe per 2 revolutions (CMPS), 1-2 pick-ups)##Klassisch (1 Nocken pro 2 "
     "Umdrehungen (CMPS), 1-2 Geber)##Klasický (1 palec na 2 otáčky (CMPS), 1-2 snímače)"},
    {41, "Honda NSR 250 MC18 -"},
    {42, "Honda CRM 250"},
    {255, "###Special setting##Spezielle Einstellung##Zvláštní nastavení"},
};

// Sync methods by code; BikeControlStates sorts these codes into groups.
constexpr CodedItem kSynchro[] = {
    {0, "###1 lobe, 1 or 2 pick-up##1 Nocken, 1 oder 2 Geber##1 palec, 1 nebo 2 snímače"},
    {1,
     "###Short gap between lobes (inserted lobe)##Kurze Lücke zwischen Nocken (eingefügter "
     "Nocken)##Krátká mezera mezi palci (vložený palec)"},
    {2, "###Wide lobe##Breiter Nocken##Široký palec"},
    {3,
     "###Long gap between lobes (missing lobe)##Lange Lücke zwischen Nocken (fehlender "
     "Nocken)##Dlouhá mezera mezi palci (chybějící palec)"},
    {4, "###2 pick-ups, missing lobe##2 Geber, fehlender Nocken##2 snímače, chybějící palec"},
    {5,
     "###2 Short gaps between lobes (inserted lobe)##2 kurze Lücken zwischen Nocken (eingefügter "
     "Nocken)##2 krátké mezery mezi palci (vložený palec)"},
    {6, "###Cam (CMPS)##Nockenwelle (CMPS)##Vačka (CMPS)"},
    {7, "Harley"},
    {8,
     "###Long gap between lobes - more lobes (48-2)##Lange Lücke - mehr Nocken (48-2)##Dlouhá "
     "mezera - více palců (48-2)"},
    {9, "###Special for more pickups##Speziell für mehrere Geber##Zvláštní pro více snímačů"},
    {10,
     "###Inserted lobe - kick start##Eingefügter Nocken - Kickstarter##Vložený palec - "
     "nakopávání"},
    {11, "###Honda Cam (CMPS)##Honda Nockenwelle (CMPS)##Honda vačka (CMPS)"},
    {12,
     "###Long gap between lobes + Cam (CMPS)##Lange Lücke + Nockenwelle (CMPS)##Dlouhá mezera + "
     "vačka (CMPS)"},
    {13, "###Keihin 18 lobes##Keihin 18 Nocken##Keihin 18 palců"},
    {14,
     "###Long gap between lobes - more lobes (60-2) + Cam##Lange Lücke - mehr Nocken (60-2) + "
     "Nockenwelle##Dlouhá mezera - více palců (60-2) + vačka"},
    {15, "###Narrow lobe##Schmaler Nocken##Úzký palec"},
    {16, "Distributor"},
    {17, "Honda NSR 250 MC18 -"},
    {18, "Honda CRM 250"},
    {19, "###Start of lobe##Nockenanfang##Začátek palce"},
    {20, "Mazda RX7"},
};

// Codes 1 to 4 come first; code 0 is listed last.
constexpr CodedItem kIgnitionsPerRev[] = {
    {1, "###1 ignition per revolution##1 Zündung pro Umdrehung##1 zapálení na otáčku"},
    {2, "###2 ignitions per revolution##2 Zündungen pro Umdrehung##2 zapálení na otáčku"},
    {3, "###3 ignitions per revolution##3 Zündungen pro Umdrehung##3 zapálení na otáčku"},
    {4, "###4 ignitions per revolution##4 Zündungen pro Umdrehung##4 zapálení na otáčku"},
    {0,
     "###1 ignition per 2 revolutions (camshaft)##1 Zündung pro 2 Umdrehungen "
     "(Nockenwelle)##1 zapálení na 2 otáčky (vačka)"},
};

constexpr CodedItem kFourStroke[] = {
    {0, "###No##Nein##Ne"},
    {1, "###compression deceleration##Kompressionsverzögerung##zpomalení v kompresi"},
    {2, "IAP"},
};

constexpr CodedItem kSynchPos[] = {
    {0, "###use: both polarity##verwenden: beide Polaritäten##použít: obě polarity"},
    {1, "###use: + positive only##verwenden: nur + positiv##použít: jen + kladnou"},
    {2, "###use: - negative only##verwenden: nur - negativ##použít: jen - zápornou"},
};

constexpr CodedItem kPolarity[] = {
    {0, "Plus"},
    {1, "Minus"},
    {2, "Auto"},
};

// Linear membership test; In(7, {7, 16}) is true.
constexpr bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

// Numbers channels from 1: Name("EditPalec", 0, "Zac") gives "EditPalec1Zac". snprintf cuts off
// names longer than 47 characters.
std::string Name(const char* prefix, int channel, const char* suffix) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%d%s", prefix, channel + 1, suffix);
  return buf;
}

// Keeps the last two decimal digits with a leading zero: 5 gives "05", 123 gives "23".
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02i", v % 100);
  return buf;
}

}  // namespace

// Each list returns a span over a namespace-scope constexpr array, so the span stays valid for the
// whole run.
std::span<const CodedItem> BikeItems() {
  return kBike;
}
std::span<const CodedItem> SynchroItems() {
  return kSynchro;
}
std::span<const CodedItem> IgnitionsPerRevItems() {
  return kIgnitionsPerRev;
}
std::span<const CodedItem> FourStrokeItems() {
  return kFourStroke;
}
std::span<const CodedItem> SynchPosItems() {
  return kSynchPos;
}
std::span<const CodedItem> PolarityItems() {
  return kPolarity;
}

// Decodes the start and end lobe of every channel using the sync method read from the image.
// Channel n's second-turn flag is bit n of one shared byte.
LobeChannels LoadLobes(const SettingsImage& img) {
  const int method = img.b(AdrbSyncMethod);
  LobeChannels ch{};
  for (int n = 0; n < kChannels; ++n) {
    const Lobe mx = DecodeLobe(img.b(AdrbLobeMax(n)), method);
    const Lobe st = DecodeLobe(img.b(AdrbLobeStart(n)), method);
    LobeChannel& c = ch[static_cast<std::size_t>(n)];
    c.maxLobe = mx.number;
    c.startLobe = st.number;
    c.maxEdge = mx.secondEdge;
    c.startEdge = st.secondEdge;
    c.maxPickup = mx.secondPickup;
    c.startPickup = st.secondPickup;
    c.secondTurn = ((img.b(AdrbSecondTurn) >> n) & 1) != 0;
  }
  // For method 8 and kSyncSystem14, every channel's edge flags are forced to channel 0's end edge,
  // matching what StoreLobes writes.
  if (method == 8 || method == kSyncSystem14) {
    for (LobeChannel& c : ch) c.maxEdge = c.startEdge = ch[0].maxEdge;
  }
  return ch;
}

// Encodes every channel back with the image's current sync method. The second-turn byte is rebuilt
// from the channel flags, so channels 0 and 2 set give 5 and every other bit is cleared.
void StoreLobes(SettingsImage& img, const LobeChannels& ch) {
  const int method = img.b(AdrbSyncMethod);
  int turns = 0;
  for (int n = 0; n < kChannels; ++n) {
    const LobeChannel& c = ch[static_cast<std::size_t>(n)];
    img.setB(AdrbLobeMax(n), EncodeLobe({c.maxLobe, c.maxEdge, c.maxPickup}, method));
    img.setB(AdrbLobeStart(n), EncodeLobe({c.startLobe, c.startEdge, c.startPickup}, method));
    if (c.secondTurn) turns |= 1 << n;
  }
  img.setB(AdrbSecondTurn, turns);
  // For method 8 and kSyncSystem14, the kLobeSecondEdge bit of channel 0's end byte is copied into
  // every byte from AdrbLobeMax(0) through AdrbLobeStart(kChannels - 1). The other bits of those
  // bytes are kept.
  if (method == 8 || method == kSyncSystem14) {
    const int edge = img.b(AdrbLobeMax(0)) & kLobeSecondEdge;
    for (int off = AdrbLobeMax(0); off <= AdrbLobeStart(kChannels - 1); ++off)
      img.setB(off, (img.b(off) & ~kLobeSecondEdge) | edge);
  }
}

// Each entry holds a control name, a visible flag and an enabled flag, each 1 or 0; entries built
// with -1 give no 0 or 1 for enabled.
std::vector<ControlState> BikeControlStates(const SettingsImage& img) {
  const int m = img.b(AdrbSyncMethod);
  // special is true when the bike model byte equals kModelSpecial; most controls are enabled only
  // then.
  const bool special = img.b(AdrbBike) == kModelSpecial;
  const bool classic = In(m, {0, 19});
  const bool gapLike = In(m, {0, 4, 9, 17, 18});
  const bool camLike = In(m, {6, 11, 12});
  // Methods 7 and 16 set noLobes. For example, method 16 hides EditPocPalcu and every channel's
  // group box.
  const bool noLobes = In(m, {7, 16});
  const bool manyLobes = In(m, {8, 14});
  const bool startOfLobe = m == 19;
  const bool fullSync = In(img.b(AdrbFourStroke), {1, 2});
  const bool secondTurn = img.b(AdrbFourStroke) == 2;
  const int channels = img.b(AdrbOutputs);
  const auto b = [](bool v) { return static_cast<int8_t>(v ? 1 : 0); };

  std::vector<ControlState> s;
  s.reserve(96);
  const auto add = [&](std::string name, int8_t visible, int8_t enabled) {
    s.push_back({std::move(name), visible, enabled});
  };
  for (const char* n : {"LabelSynchro", "ComboBoxSynchro", "ComboBoxNasobekPalcu",
                        "ComboBoxFourStrokeIgn", "LabelFourStrokeIgn"})
    add(n, 1, b(special));
  add("GroupBoxSpecial", 1, b(special || classic));
  add("EditPocPalcu", b(!noLobes), b(special && !noLobes && !classic));
  add("LabelPocPalcu", b(!noLobes), b(special));
  add("UpDownPocPalcu", b(special && !noLobes && !classic), -1);
  add("EditPocKanalu", b(!noLobes), b((special && !noLobes) || classic));
  add("LabelPocKanalu", b(!noLobes), b(special || classic));
  add("UpDownPocKanalu", b((special || classic) && !noLobes), -1);
  add("LabelLobe", b(!noLobes), b(special));
  add("LabelHrana2", b(!noLobes), b(special));
  add("LabelSnimac2", b(!noLobes && (gapLike || classic || startOfLobe)), b(special));
  add("LabelSnimac4", b(secondTurn), b(special));
  add("LabelSnimac3", b(fullSync), b(special));
  for (int n = 0; n < kChannels; ++n) {
    // A channel's group box shows for channel 0, and for channel n when the output count is at
    // least n + 1; with 2 outputs, channels 0 and 1 show.
    add(Name("GroupBoxPalec", n, ""), b(!noLobes && (n == 0 || channels >= n + 1)), b(special));
    add(Name("LabelPalec", n, "Zac"), 1, b(special));
    add(Name("EditPalec", n, "Zac"), 1, b(special && !classic));
    add(Name("UpDownPalec", n, "Zac"), b(special && !classic), -1);
    add(Name("LabelPalec", n, "End"), b(!startOfLobe), b(special));
    add(Name("EditPalec", n, "End"), b(!startOfLobe), b(special && !classic));
    add(Name("UpDownPalec", n, "End"), b(special && !classic && !startOfLobe), -1);
    // With many-lobe methods (8, 14), only channel 0's start-edge box stays enabled. This matches
    // the shared edge in LoadLobes and StoreLobes.
    add(Name("CheckBoxPalec", n, "ZacH2"), 1, b(special && (!manyLobes || n == 0)));
    add(Name("CheckBoxPalec", n, "EndH2"), b(!startOfLobe), b(special && !manyLobes));
    // Method 12 disables the second-pickup boxes even for the special model.
    add(Name("CheckBoxPalec", n, "ZacP2"), b(gapLike || classic),
        b(special && !manyLobes && m != 12));
    add(Name("CheckBoxPalec", n, "EndP2"), b(!startOfLobe && (gapLike || classic)),
        b(special && !manyLobes && m != 12));
    add(Name("CheckBoxPalec", n, "T2"), b(secondTurn), b(special));
    add(Name("LabelFullSynchro", n, ""), b(fullSync), b(special));
  }
  add("RadioGroupPickup1Polarita", 1, -1);
  add("RadioGroupPickup2Polarita", b(gapLike || classic || camLike || m == kSyncSystem14), -1);
  add("CheckBoxNehlidaPalec", b(special && !manyLobes), -1);
  add("CheckBoxCrossBlock", b(special && classic), -1);
  add("CheckBoxPredPalec", b(special && classic), -1);
  for (const char* n :
       {"CheckBoxSpecStart", "EditSpecStartPerc", "UpDownSpecStartPerc", "LabelSpecStartPerc"})
    add(n, b(special), -1);
  add("LabelKompenz", 1, b(special));
  add("EditKompenz", 1, b(special));
  add("UpDownKompenz", 1, -1);
  // The RPM correction controls show only while the tacho pulse count is below
  // kTachoCorrectionHiddenFrom.
  const bool correction = img.b(AdrbTachoPulses) < kTachoCorrectionHiddenFrom;
  for (const char* n : {"LabelRpmKorekce", "EditRpmKorekce", "UpDownRpmKorekce"})
    add(n, b(correction), -1);
  // These three controls are always hidden.
  for (const char* n : {"CheckBoxFourStrokeIgn", "ComboBoxSynchPos", "CheckBoxSpecDwellByStart"})
    add(n, 0, -1);
  return s;
}

// Method 10 gets its own caption; every other method gets the common one.
const char* RevWoIgnitionText(int method) {
  return method == 10 ? "###Revolutions with collective ignitions##Umdrehungen mit gemeinsamer "
                        "Zündung##Otáčky se společným zapalováním"
                      : "###Revolutions without ignition##Umdrehungen ohne Zündung##Otáčky bez "
                        "zapalování";
}

// Maps the month byte to a two-character month, blank-padded below 10; any value not listed gives
// "00".
const char* MonthText(uint8_t monthByte) {
  switch (monthByte) {
    case 25:
      return " 1";
    case 13:
      return " 2";
    case 32:
      return " 3";
    case 35:
      return " 4";
    case 39:
      return " 5";
    case 45:
      return " 6";
    case 43:
      return " 7";
    case 29:
      return " 8";
    case 40:
      return " 9";
    case 38:
      return "10";
    case 51:
      return "11";
    case 12:
      return "12";
    default:
      return "00";
  }
}

// Reads fixed offsets of the 150-byte block. Each part is filled only when its marker bytes are
// not 0 or 255, so missing parts stay empty strings.
UnitInfoTexts FormatUnitInfo(std::span<const uint8_t, 150> in) {
  UnitInfoTexts t;
  // Name: three characters and a two-digit number, or the 15-byte long name.
  if (in[16] != 0) {
    for (int i = 16; i <= 30 && in[static_cast<std::size_t>(i)] != 0; ++i)
      t.name += static_cast<char>(in[static_cast<std::size_t>(i)]);
  } else {
    for (int i = 0; i < 3; ++i) t.name += static_cast<char>(in[static_cast<std::size_t>(i)]);
    t.name += TwoDigits(in[3]);
  }
  char buf[96];
  const int day = in[4];
  // The day's tens digit is blank when zero: day 7 gives " 7", day 23 gives "23". The year is "20"
  // followed by TwoDigits of byte 6.
  std::snprintf(buf, sizeof buf, "%c%d.%s.20%s", day / 10 % 10 ? '0' + day / 10 % 10 : ' ',
                day % 10, MonthText(in[5]), TwoDigits(in[6]).c_str());
  t.date = buf;
  t.time = TwoDigits(in[7]) + ":" + TwoDigits(in[8]);
  if (in[31] != 0 && in[31] != 255 && in[34] != 255) {
    // Version: bytes 34, 33 and 32 as two digits each, then the low 7 bits of byte 31 as a
    // character. That character is followed by '+' when byte 31's top bit is set and '_'
    // otherwise, then by the name.
    std::snprintf(buf, sizeof buf, (in[31] & 0x80) ? "%02i%02i%02i%c+" : "%02i%02i%02i%c_", in[34],
                  in[33], in[32], in[31] & 0x7F);
    t.version = buf + t.name;
  }
  if (in[39] != 0 && in[39] != 255) {
    if (in[46] == 255) {
      t.serial = "none SN";
    } else {
      // Serial: bytes 46 down to 41 as two-digit numbers in two groups of three, then byte 40 as
      // three digits and byte 39 as two hex digits. Byte 46 = 255 gives "none SN" instead.
      std::snprintf(buf, sizeof buf, "%02i%02i%02i-%02i%02i%02i-%03i%02x", in[46], in[45], in[44],
                    in[43], in[42], in[41], in[40], in[39]);
      t.serial = buf;
    }
  }
  if (in[35] != 0 && in[35] != 255) {
    // Builds little-endian 32-bit seconds from bytes 35..38 and formats them in local time.
    // All-ones seconds, or a failing localtime_r, leave lastUpdate empty.
    const uint32_t secs =
        static_cast<uint32_t>(in[35] | (in[36] << 8) | (in[37] << 16)) | (uint32_t{in[38]} << 24);
    std::tm tm{};
    const auto tt = static_cast<std::time_t>(secs);
    if (secs != 0xFFFFFFFFu && localtime_r(&tt, &tm)) {
      std::snprintf(buf, sizeof buf, "(last update: %02i.%02i.%02i-%02i:%02i:%02i)", tm.tm_mday,
                    tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
      t.lastUpdate = buf;
    }
  }
  // Free text: runs of other bytes, joined by "~" across runs of 0 or 255.
  bool gap = false;
  // Example: bytes "AB", 0, 255, "C" give "AB~C". Gaps before the first text byte add nothing, and
  // a trailing gap adds no "~" because no byte follows it.
  for (int i = 47; i <= 146; ++i) {
    const uint8_t c = in[static_cast<std::size_t>(i)];
    if (c == 0 || c == 255) {
      gap = !t.freeText.empty();
      continue;
    }
    if (gap) t.freeText += '~';
    gap = false;
    t.freeText += static_cast<char>(c);
  }
  return t;
}

}  // namespace ravset::shell
