#include "tuning/tact/ui/TactOpener.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QPointer>

#include "tuning/window/RavError.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::tact {

namespace {

QPointer<TTactTimeCalcForm> gTact;

// The tuning window's controls locked while the calculator is open.
const char* const kLocked[] = {"spdbtnBack", "spdbtnNext", "spdbtnDspFormTactTimeCalc", "gpbTestRunSetting"};

void Lock(TVozAzuTuningForm* tuning, bool on) {
  for (const char* n : kLocked)
    if (QWidget* w = tuning->Ctrl(n)) w->setEnabled(!on);
}

// Closes the calculator before the tuning window; a refused close keeps both.
class CCloseFirst : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close && gTact && !gTact->close()) {
      e->ignore();
      return true;
    }
    return false;
  }
};

}  // namespace

TTactTimeCalcForm* TactTimeCalcForm() { return gTact; }

TTactTimeCalcForm* OpenTactTimeCalc(TVozAzuTuningForm* tuning, const SDatTactTimeCalc& dat, STactEnv env) {
  if (gTact) return gTact;
  TTactTimeCalcForm* w = nullptr;
  try {
    w = new TTactTimeCalcForm(tuning, tuning->NoAxis, tuning->CodeLang, tuning->font(), dat, std::move(env));
  } catch (...) {
    DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, 52), tuning->CodeLang, 0x30);
    return nullptr;
  }
  w->setWindowFlag(Qt::Window, true);
  w->setAttribute(Qt::WA_DeleteOnClose);
  gTact = w;
  Lock(tuning, true);
  QPointer<TVozAzuTuningForm> t = tuning;
  QObject::connect(w, &QObject::destroyed, tuning, [t] {
    if (t) Lock(t, false);
  });
  w->show();
  return w;
}

void InstallTactTimeOpener(TVozAzuTuningForm* tuning, std::function<bool(SDatTactTimeCalc*)> record,
                           std::function<STactEnv()> env) {
  auto* button = tuning->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc");
  if (!button) return;
  button->setEnabled(true);
  tuning->installEventFilter(new CCloseFirst(tuning));
  QObject::connect(button, &QAbstractButton::clicked, tuning,
                   [tuning, record, env] {
                     SDatTactTimeCalc dat;
                     if (!record(&dat)) {
                       DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, 52), tuning->CodeLang, 0x30);
                       return;
                     }
                     OpenTactTimeCalc(tuning, dat, env());
                   });
}

}  // namespace tavi::tact
