/*
 * Moves the window's application settings between the window and an INI file, and moves the
 * settings image to and from a last-settings file. Load reads the INI and marks it damaged when it
 * exists but cannot be read or holds none of the window's keys. It then applies the stored state
 * over the window's defaults. MarkStarted records the state as it is at start-up. Save leaves a
 * damaged INI alone until that recorded state changes. It then copies the old text aside before
 * writing.
 */
#include "shell/MainAppSettings.h"

#include <QAction>
#include <filesystem>

#include "files/SafeFile.h"
#include "link/CCOMCOM.h"
#include "settings/ValueRules.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/WindowPlacement.h"
#include "shell/pages/PageRegistry.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {

// A file that holds none of the window's keys is not ours to lose.
bool HoldsOurKeys(const files::IniFile& ini) {
  // One of these keys is enough; a file that reads but holds none of them counts as damaged.
  for (const char* key : {"Left", "Language", "NEWINSTAL", "File", "MenuHistory00"})
    if (ini.Get(files::APP_SECTION, key)) return true;
  return false;
}

}  // namespace

void MainAppSettings::Prepare() {
  files_ = files::PrepareAppFiles(files::DataFolderFromEnvironment());
}

files::AppState MainAppSettings::Current(TMainForm& w) const {
  files::AppState st;
  st.left = w.x();
  st.top = w.y();
  st.width = w.width();
  st.height = w.height();
  st.comPort = w.Link().PortChoice;
  st.comPortAuto = w.Link().NextPort;
  st.language = text::EffectiveLanguage();
  st.file = files::Utf8ToUtf16(w.CurrentFileName());
  st.iniFileDir = files::Utf8ToUtf16(w.DialogFileName());
  st.pageIndex = w.Pages().Active();
  st.newInstal = w.FirstStart() ? 1 : 0;
  st.monitorPlayer = w.MonitorPlayerShown() ? 1 : 0;
  link::ProtocolRow good;
  st.lastPort = w.Link().LastGood(&good);
  st.lastProtocol = good.Protocol;
  st.lastBaud = good.Baud;
  st.lastTimeout = good.Timeout;
  for (const auto& h : w.Recent().Entries()) st.history.push_back(files::Utf8ToUtf16(h));
  return st;
}

void MainAppSettings::Load(TMainForm& w) {
  ini_ = files::IniFile();
  std::error_code ec;
  // symlink_status sees a dangling link or an unreadable file as present, so such a file is
  // flagged damaged rather than silently treated as absent.
  const bool exists =
      !files_.iniPath.empty() && std::filesystem::symlink_status(files_.iniPath, ec).type() !=
                                     std::filesystem::file_type::not_found;
  const bool read = !files_.iniPath.empty() && ini_.Load(files_.iniPath);
  damaged_ = exists && (!read || !HoldsOurKeys(ini_));
  damagedText_.clear();
  if (damaged_) files::ReadWholeFile(files_.iniPath, files::INI_MAX_FILE, damagedText_);

  // The current window supplies the fallbacks for keys the INI lacks. The exceptions are port
  // choice 0, the test page, a first start and a hidden player.
  files::AppState cur = Current(w);
  cur.comPort = 0;
  cur.pageIndex = kPageTest;
  cur.newInstal = 1;
  cur.monitorPlayer = 0;
  const files::AppState st = files::LoadAppState(ini_, cur);
  PlaceOnMonitors(w, st.left, st.top, st.width, st.height);
  w.SetFirstStart(st.newInstal != 0);
  w.Link().PortChoice = st.comPort;
  w.Link().NextPort = st.comPortAuto;
  w.Link().RememberFirstTry(st.lastPort, {st.lastProtocol, st.lastBaud, st.lastTimeout});
  text::SetCurrentLanguage(st.language);
  w.SetFileNames(files::Utf16ToUtf8(st.file), files::Utf16ToUtf8(st.iniFileDir));
  w.Pages().SetActive(st.pageIndex);
  w.SetMonitorPlayerShown(st.monitorPlayer != 0);
  std::vector<std::string> history;
  for (const auto& h : st.history) history.push_back(files::Utf16ToUtf8(h));
  w.Recent().Set(std::move(history));
  updateUrl_ = st.updateUrl;
  // The image read from the last-settings file may be out of range, so the value rules run on it
  // right after.
  if (!files_.lastPath.empty()) files::ReadLastSettingsFile(w.Image(), files_.lastPath);
  settings::ApplyValueRules(w.Image(), w.Rules());
}

std::string MainAppSettings::Candidate(TMainForm& w) const {
  // The candidate is built on a copy, so comparing it with the start text leaves ini_ untouched.
  files::IniFile next = ini_;
  files::SaveAppState(next, Current(w));
  return next.Text();
}

void MainAppSettings::MarkStarted(TMainForm& w) {
  startText_ = Candidate(w);
  startImage_ = files::LastSettingsText(w.Image());
}

bool MainAppSettings::Save(TMainForm& w) {
  if (damaged_ && Candidate(w) == startText_ && files::LastSettingsText(w.Image()) == startImage_)
    return false;
  if (files_.iniPath.empty()) return false;
  // What was there is kept before it is replaced.
  if (damaged_ && !damagedText_.empty() &&
      !files::WriteFileSafely(files_.iniPath + ".bad", damagedText_))
    return false;
  files::SaveAppState(ini_, Current(w));
  const bool iniOk = ini_.Save(files_.iniPath);
  // Only a successful write clears the flag, so a failed one keeps the unchanged-state check and
  // the backup for the next try.
  if (iniOk) damaged_ = false;
  // The last settings go whatever became of the INI; failing is not reported.
  if (!files_.lastPath.empty()) files::WriteLastSettingsFile(w.Image(), files_.lastPath);
  return iniOk;
}

}  // namespace ravset::shell
