// The settings fields and main-window services the data store asks for.
// Kept apart from the message-box header, whose names the data layer's
// interface repeats.
#include <QComboBox>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "data/DataHooks.h"

namespace tavi {

int ShowMsgBox(const QString& text, unsigned flags);
int ShowMsgBoxAxisPnt(int n, int m, int axis, int position, unsigned flags);

struct TMainForm::DataAdapters {
  struct Settings final : IDataSettings {
    int Prt() const override { return EnvSetting.Prt; }
    int AxisMax() const override { return EnvSetting.Axis; }
    int ModeManu() const override { return EnvSetting.ModeManu; }
    void SetModeManu(int mode) override { EnvSetting.ModeManu = mode; }
    uint32_t Flg0() const override { return EnvSetting.Flg0; }
  } settings;
  struct Ui final : IDataUi {
    explicit Ui(TMainForm* w) : win(w) {}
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
  } ui;
  explicit DataAdapters(TMainForm* w) : ui(w) {}
};

void TMainForm::InstallDataAdapters() {
  adapters_ = new DataAdapters(this);
  SetDataSettings(&adapters_->settings);
  SetDataUi(&adapters_->ui);
}

void TMainForm::RemoveDataAdapters() {
  SetDataUi(nullptr);
  SetDataSettings(nullptr);
  delete adapters_;
  adapters_ = nullptr;
}

}  // namespace tavi
