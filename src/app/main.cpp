// The RAVSET2 window program.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/InfoOptions.h"
#include "app/QtMessageBox.h"
#include "shell/MainForm.h"
#include "shell/ShellTexts.h"
#include "shell/print/PrintJob.h"
#include "sim/PtyServer.h"

namespace {

// `--export-pdf OUT [FILE.ign]`, taken out of the arguments.
struct PdfExport {
  std::string out;
  std::string settingsFile;
};

// Finds the first --export-pdf and takes up to two following arguments that do not start with "--"
// as the output and the settings file. It then erases the option together with those arguments
// from args. Example: {"--export-pdf","a.pdf","--x"} leaves {"--x"} with out "a.pdf" and no
// settings file. Without an output name the error is set, but the option is still removed and
// returned.
std::optional<PdfExport> TakePdfExport(std::vector<std::string>& args, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--export-pdf") continue;
    PdfExport e;
    std::size_t end = i + 1;
    if (end < args.size() && args[end].rfind("--", 0) != 0) e.out = args[end++];
    if (end < args.size() && args[end].rfind("--", 0) != 0) e.settingsFile = args[end++];
    if (e.out.empty()) *error = "--export-pdf needs the name of the PDF file";
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(end));
    return e;
  }
  return std::nullopt;
}

// Scans the raw argv because it runs before QApplication exists, when the platform must still be
// chosen; the option's own arguments do not matter here.
bool AsksForPdfExport(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--export-pdf") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A value means the program ends at once with that status.
  if (const auto rc = ravset::app::HandleInfoOptions(argc, argv)) return *rc;
  // The export shows no window, so it needs no display either.
  if (AsksForPdfExport(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("RAVSET2"));
  QApplication::setOrganizationName(QStringLiteral("Velmotra"));

  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> args;
  const QStringList qargs = QApplication::arguments();
  for (qsizetype i = 1; i < qargs.size(); ++i) args.push_back(qargs[i].toStdString());
  std::string exportError;
  const std::optional<PdfExport> pdf = TakePdfExport(args, &exportError);
  if (!exportError.empty()) {
    std::fprintf(stderr, "ravset2: %s\n", exportError.c_str());
    return 1;
  }
  const ravset::shell::CommandLine cl = ravset::shell::ParseCommandLine(args);
  // Parse errors are printed but do not stop the start-up.
  for (const std::string& e : cl.errors) std::fprintf(stderr, "ravset2: %s\n", e.c_str());

  ravset::shell::ShellOptions options;
  options.args = args;
  options.programFile = QApplication::applicationFilePath().toStdString();
  options.extraPorts = cl.ports;
  // The export returns before the simulated unit is started and before the message box handler is
  // installed.
  if (pdf)
    return ravset::shell::print::ExportPdfWithoutWindow(options, pdf->out, pdf->settingsFile);

  // The simulated unit lives as long as the window that talks to it.
  std::unique_ptr<ravset::sim::PtyServer> sim;
  if (cl.simulate) {
    sim = std::make_unique<ravset::sim::PtyServer>();
    std::string error;
    if (sim->Start(ravset::sim::SimConfig{}, &error)) {
      options.extraPorts.push_back(sim->Path());
      std::fprintf(stderr, "ravset2: simulated unit on %s\n", sim->Path().c_str());
    } else {
      std::fprintf(stderr, "ravset2: cannot start the simulated unit: %s\n", error.c_str());
      // The unit that failed to start is dropped, so the program goes on without the extra port
      // and Stop is not called for it at the end.
      sim.reset();
    }
  }

  ravset::app::InstallQtMessageBox();
  int rc = 0;
  {
    // The window is destroyed at the end of this block, before the simulated unit is stopped, so
    // the unit stays up for as long as the window exists.
    ravset::shell::TMainForm window(options);
    window.Startup();
    window.show();
    rc = QApplication::exec();
  }
  if (sim) sim->Stop();
  return rc;
}
