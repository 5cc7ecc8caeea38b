// The settings fields the data store reads, the message boxes of the code
// without widgets (link sequencers, alarm evaluation) and what the
// teach-mode question needs of the main window. Kept apart from the
// message-box header, whose names the interfaces repeat.
#include <QComboBox>

#include "app/MainForm.h"
#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/MsgUi.h"
#include "data/DataHooks.h"

namespace tavi {

int ShowMsgBox(const QString& text, unsigned flags);
int ShowMsgBoxAxisPnt(int n, int m, int axis, int position, unsigned flags);

struct TMainForm::DataAdapters {
  struct Settings final : IDataSettings {
    int Prt() const override { return EnvSetting.Prt; }
    int AxisMax() const override { return EnvSetting.Axis; }
    int ModeManu() const override { return EnvSetting.ModeManu; }
    uint32_t Flg0() const override { return EnvSetting.Flg0; }
  } settings;
  struct Ui final : IMsgUi {
    int ShowMsgBox(const QString& text, int flags) override { return tavi::ShowMsgBox(text, unsigned(flags)); }
  } ui;
  struct TeachUi final : ITeachModeUi {
    explicit TeachUi(TMainForm* w) : win(w) {}
    int ShowMsgBox(const QString& text, int flags) override { return tavi::ShowMsgBox(text, unsigned(flags)); }
    int ShowMsgBoxAxisPnt(int n, int m, int axis, int pnt, int flags) override {
      return tavi::ShowMsgBoxAxisPnt(n, m, axis, pnt, unsigned(flags));
    }
    int ModeBoxIndex() const override {
      auto* cb = win ? win->findChild<QComboBox*>(QStringLiteral("cbSlctMode")) : nullptr;
      return cb ? cb->currentIndex() : -1;
    }
    void SetModeBoxIndex(int index) override {
      auto* cb = win ? win->findChild<QComboBox*>(QStringLiteral("cbSlctMode")) : nullptr;
      if (cb) cb->setCurrentIndex(index);
    }
    QPointer<TMainForm> win;
  } teach;
  explicit DataAdapters(TMainForm* w) : teach(w) {}
};

void TMainForm::InstallDataAdapters() {
  adapters_ = new DataAdapters(this);
  SetDataSettings(&adapters_->settings);
  SetMsgUi(&adapters_->ui);
  SetTeachModeUi(&adapters_->teach);
}

void TMainForm::RemoveDataAdapters() {
  SetTeachModeUi(nullptr);
  SetMsgUi(nullptr);
  SetDataSettings(nullptr);
  delete adapters_;
  adapters_ = nullptr;
}

}  // namespace tavi
