/*
 * Exercises EvaluateDescriptor, which reads an XML patch descriptor and finds the product with
 * class RAVSET2 and key 105. It returns the recommendation with the highest update number whose
 * from/to window holds the build date, together with its text, web address and download address
 * for the chosen language. The tests build descriptors from two helpers. They also check address
 * filtering, the length limit, and the reduction of an RTF text to its visible characters.
 */
#include "update/Descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Cp1250.h"

namespace ravset::update {
namespace {

// The build date that every descriptor is judged against; from and to are compared with it in the
// same underscore form.
constexpr const char* kBuild = "2026_12_12";

std::string Product(const std::string& inside) {
  // The decoy product with class OTHER comes first, shares key 105 and offers number 99. Any
  // result other than the RAVSET2 one would show the class is not being matched.
  return "<?xml version=\"1.0\"?><patches><product class=\"OTHER\" key=\"105\">"
         "<recommendation update_number=\"99\"><english>other</english></recommendation>"
         "</product><product class=\"RAVSET2\" key=\"105\">" +
         inside + "</product></patches>";
}

std::string Rec(const std::string& attrs, const std::string& body = "") {
  return "<recommendation " + attrs + ">" + body + "</recommendation>";
}

TEST(EvaluateDescriptor, PicksTheHighestNumberThatAppliesToTheBuildDate) {
  struct Case {
    const char* what;
    std::string recs;
    int number;  // -1: nothing applies
  };
  // The window is half-open: from equal to the build date counts, but to equal to it does not, so
  // 7 is skipped and 2 wins. A recommendation without a closing tag is skipped, so 9 never
  // competes and 1 wins.
  const Case cases[] = {
      {"3 and 5 pick 5",
       Rec("update_number=\"3\"", "<english>three</english>") +
           Rec("update_number=\"5\"", "<english>five</english>"),
       5},
      {"order does not matter", Rec("update_number=\"5\"") + Rec("update_number=\"3\""), 5},
      {"to equal to the build date does not apply",
       Rec("update_number=\"7\" to=\"2026_12_12\"") + Rec("update_number=\"2\""), 2},
      {"from equal to the build date applies", Rec("update_number=\"4\" from=\"2026_12_12\""), 4},
      {"from after the build date", Rec("update_number=\"4\" from=\"2026_12_13\""), -1},
      {"no number counts as 0", Rec("from=\"2020_01_01\""), 0},
      {"a number that is no number counts as 0", Rec("update_number=\"5x\""), 0},
      {"unterminated recommendation is ignored",
       Rec("update_number=\"1\"") + "<recommendation update_number=\"9\">", 1},
      {"no recommendation", "", -1},
  };
  for (const Case& c : cases) {
    const auto r = EvaluateDescriptor(Product(c.recs), kBuild, 0);
    if (c.number < 0) {
      EXPECT_FALSE(r) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what;
      EXPECT_EQ(r->number, c.number) << c.what;
    }
  }
  // With two recommendations numbered 5, the first one's text is kept, so a later tie never
  // replaces the best.
  EXPECT_EQ(EvaluateDescriptor(Product(Rec("update_number=\"5\"", "<english>five</english>") +
                                       Rec("update_number=\"5\"", "<english>again</english>")),
                               kBuild, 0)
                ->text,
            "five")
      << "ties keep the first";
  // The same class with key 104 is a different product, so nothing applies.
  EXPECT_FALSE(EvaluateDescriptor(
      "<product class=\"RAVSET2\" key=\"104\">" + Rec("update_number=\"1\"") + "</product>", kBuild,
      0))
      << "another key is another product";
}

TEST(EvaluateDescriptor, TextsAndAddressesFollowTheLanguage) {
  const std::string both =
      Product(Rec("update_number=\"6\"",
                  "<english>New version</english><czech>Nová verze</czech>"
                  "<web>https://example.com/en</web>"
                  "<web_cz>https://example.com/cz</web_cz>"
                  "<download>https://example.com/ravset2_setup.exe</download>"));
  // Language 2 picks the czech text and the web_cz address; the download address has no language
  // variant.
  const auto cz = EvaluateDescriptor(both, kBuild, 2);
  ASSERT_TRUE(cz);
  EXPECT_EQ(cz->text, "Nová verze");
  EXPECT_EQ(cz->web, "https://example.com/cz");
  EXPECT_EQ(cz->download, "https://example.com/ravset2_setup.exe");
  // Language 1 has no elements of its own here and falls back to the english ones.
  const auto de = EvaluateDescriptor(both, kBuild, 1);
  EXPECT_EQ(de->text, "New version");
  EXPECT_EQ(de->web, "https://example.com/en");

  const auto bare = EvaluateDescriptor(Product(Rec("update_number=\"6\"")), kBuild, 2);
  // With no text element, the text is built from the product class, key and number; missing
  // addresses stay empty.
  EXPECT_EQ(bare->text, "Velmotra patch RAVSET2 Key=105 Ver=6");
  EXPECT_EQ(bare->web, "");
  EXPECT_EQ(bare->download, "");

  // A Windows-1250 text (not UTF-8) is shown with its Czech letters.
  const auto cp = EvaluateDescriptor(
      Product(Rec("update_number=\"1\"", "<czech>" + text::Utf8ToCp1250("Řízení") + "</czech>")),
      kBuild, 2);
  // The code-page bytes are recognised as not UTF-8 and converted, so the result matches the UTF-8
  // source word.
  EXPECT_EQ(cp->text, "Řízení");
}

TEST(EvaluateDescriptor, OnlyWebAddressesAreKept) {
  struct Case {
    std::string address;
    bool kept;
  };
  // Only http and https addresses are kept, in any letter case, with a host and without blanks.
  // Anything else, leading spaces included, becomes empty for both web and download.
  const Case cases[] = {
      {"http://example.com/a", true},
      {"HTTPS://example.com/a", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"  https://example.com", false},
      {"https:///path", false},
      {"https://example.com/a b", false},
      {"ftp://example.com/a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto r = EvaluateDescriptor(
        Product(Rec("update_number=\"1\"",
                    "<web>" + c.address + "</web><download>" + c.address + "</download>")),
        kBuild, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->web, c.kept ? c.address : "") << c.address;
    EXPECT_EQ(r->download, c.kept ? c.address : "") << c.address;
  }
  const std::string longAddress = "https://example.com/" + std::string(300, 'a');
  const auto r = EvaluateDescriptor(
      Product(Rec("update_number=\"1\"", "<download>" + longAddress + "</download>")), kBuild, 0);
  // Over-long addresses are cut rather than dropped. The 320-character address here keeps its
  // first kMaxAddressChars characters.
  EXPECT_EQ(r->download, longAddress.substr(0, kMaxAddressChars));
}

TEST(RtfToPlainText, KeepsTheVisibleTextOnly) {
  const auto r = EvaluateDescriptor(
      Product(Rec("update_number=\"2\"",
                  "<english>{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255;}"
                  "{\\*\\generator Riched20;}\\f0 New \\b version\\b0\\par "
                  "Opravy: \\'f8\\'e1dek, \\u269?ast \\{x\\}}</english>")),
      kBuild, 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->richText);
  EXPECT_EQ(r->text, "New version\nOpravy: řádek, čast {x}");
  // A quote escape followed by non-hex characters loses only the escape, and a final lone
  // backslash is dropped, giving "azz".
  EXPECT_EQ(RtfToPlainText("{\\rtf1 a\\'zz\\"), "azz")
      << "a bad escape is dropped, never read past";
}

}  // namespace
}  // namespace ravset::update
