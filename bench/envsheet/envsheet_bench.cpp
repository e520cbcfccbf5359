// bench/envsheet: the debug environment sheet with the sixteen pages an
// emulator can get (generation 4, external trace, monitor 356 with the
// extra event level) over the real engine: a debug session on emulinkb
// against emupeer's QE7320 model (bench/envsheet/run starts it): built,
// shown, every page made active, OK's apply run; beside a plain QDialog
// with a QTabWidget holding as many controls on each page, opened, every
// tab shown and closed. Rounds of both in one process; prints the mean
// time of a round of each, their ratio and the emulator requests of one
// OK, by command byte (from the peer's log).
//
// envsheet_bench SUP PORT PEERLOG [ROUNDS]: the setup file naming emulinkb
// over LAN, the peer's port (written to the registry), the peer's log.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "debug_session.h"
#include "kzdbg/deb_setting.h"
#include "kzdbgui/env_sheet.h"
#include "kzsettings/registry.h"
#include "kzui/dialog.h"

void* DebugSessionProjectExport(const char* name);

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The peer's request lines ("REQ SEQ CODE ...") from line first on, by
// command byte; the number of lines read in *lines.
std::map<std::string, int> requestsFrom(const std::string& log, size_t first, size_t* lines) {
  std::map<std::string, int> n;
  std::ifstream in(log);
  size_t at = 0;
  for (std::string line; std::getline(in, line); ++at) {
    if (at < first || line.rfind("REQ ", 0) != 0) continue;
    const size_t code = line.find(' ', 4);
    if (code != std::string::npos) ++n[line.substr(code + 1, 2)];
  }
  *lines = at;
  return n;
}

// The controls of a page (its widget descendants).
int controlsOf(QWidget* page) { return int(page->findChildren<QWidget*>().size()); }

// A tab widget with pages of the given numbers of controls (an edit, a
// radio and a check in turn).
void plainSheet(const std::vector<int>& pages) {
  QDialog d;
  auto* v = new QVBoxLayout(&d);
  auto* tabs = new QTabWidget(&d);
  int page = 0;
  for (int controls : pages) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    for (int i = 0; i < controls; ++i) {
      switch (i % 3) {
        case 0: l->addWidget(new QLineEdit(QStringLiteral("H'00001000"), w)); break;
        case 1: l->addWidget(new QRadioButton(QStringLiteral("Radio"), w)); break;
        default: l->addWidget(new QCheckBox(QStringLiteral("Check"), w));
      }
    }
    tabs->addTab(w, QStringLiteral("Page %1").arg(++page));
  }
  v->addWidget(tabs);
  d.show();
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
  }
  d.accept();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: envsheet_bench SUP PORT PEERLOG [ROUNDS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string log = argv[3];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 20;
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::strtoul(argv[2], nullptr, 10))));
  DebugSessionOptions options;
  options.sup = argv[1];
  options.cpu = "QC44011";
  options.projectExports = DebugSessionProjectExport;
  options.startCheckModule = DebugSessionStandInCheck;
  DebugSession session;
  if (session.Start(options) != 0) {
    std::fprintf(stderr, "envsheet_bench: the debug session did not start: %s\n", session.StartError().c_str());
    return 1;
  }
  // Every environment command enabled, as the module's rule answers on a
  // stopped emulator; the pages' own conditions are the engine's.
  DebSettingHooksOf().commandEnabled = [](uint32_t) { return 1; };
  double sheetMs = 0, plainMs = 0;
  std::vector<int> controls;
  std::map<std::string, int> okRequests;
  int pages = 0;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    {
      CSetupEnvSheet sheet(8146, nullptr);
      sheet.show();
      // Each page shown and painted, as the peer's tabs are.
      for (int i = 0; i < sheet.page_count(); ++i) {
        sheet.set_active_page(i);
        QCoreApplication::processEvents();
      }
      sheet.set_active_page(0);
      size_t before = 0, after = 0;
      requestsFrom(log, 0, &before);
      if (!sheet.apply_pages()) {
        std::fprintf(stderr, "envsheet_bench: OK refused on page %d\n", sheet.active_index());
        return 1;
      }
      okRequests = requestsFrom(log, before, &after);
      pages = sheet.page_count();
      if (controls.empty())
        for (int i = 0; i < sheet.page_count(); ++i) controls.push_back(controlsOf(sheet.page(i)));
      QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t1 = std::chrono::steady_clock::now();
    plainSheet(controls);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t2 = std::chrono::steady_clock::now();
    if (round > 0) sheetMs += ms(t0, t1), plainMs += ms(t1, t2);
  }
  DebSettingHooksOf().commandEnabled = nullptr;
  session.End();
  const int measured = rounds > 1 ? rounds - 1 : 1;
  int controlsAll = 0, requestsAll = 0;
  for (int c : controls) controlsAll += c;
  for (const auto& [code, n] : okRequests) requestsAll += n;
  std::printf("environment sheet, %d pages (%d controls), built, every page shown, OK: %.2f ms a round\n", pages,
              controlsAll, sheetMs / measured);
  std::printf("plain QDialog + QTabWidget with as many controls: %.2f ms a round\n", plainMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
  std::printf("emulator requests of one OK: %d\n", requestsAll);
  for (const auto& [code, n] : okRequests) std::printf("  command %s  %d\n", code.c_str(), n);
  return pages == 16 ? 0 : 1;
}
