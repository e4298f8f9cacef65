// The RAVSET2 window program.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/InfoOptions.h"
#include "app/QtMessageBox.h"
#include "shell/MainForm.h"
#include "shell/ShellTexts.h"
#include "sim/PtyServer.h"

int main(int argc, char** argv) {
  if (const auto rc = ravset::app::HandleInfoOptions(argc, argv)) return *rc;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("RAVSET2"));
  QApplication::setOrganizationName(QStringLiteral("Velmotra"));

  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> args;
  const QStringList qargs = QApplication::arguments();
  for (qsizetype i = 1; i < qargs.size(); ++i) args.push_back(qargs[i].toStdString());
  const ravset::shell::CommandLine cl = ravset::shell::ParseCommandLine(args);
  for (const std::string& e : cl.errors) std::fprintf(stderr, "ravset2: %s\n", e.c_str());

  ravset::shell::ShellOptions options;
  options.args = args;
  options.programFile = QApplication::applicationFilePath().toStdString();
  options.extraPorts = cl.ports;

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
      sim.reset();
    }
  }

  ravset::app::InstallQtMessageBox();
  int rc = 0;
  {
    ravset::shell::TMainForm window(options);
    window.Startup();
    window.show();
    rc = QApplication::exec();
  }
  if (sim) sim->Stop();
  return rc;
}
