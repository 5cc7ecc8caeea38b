// The settings fields the data store reads, and the message boxes of the
// code without widgets (link sequencers, alarm evaluation). Kept apart from
// the message-box header, whose names the interface repeats.
#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgUi.h"
#include "data/DataHooks.h"

namespace tavi {

int ShowMsgBox(const QString& text, unsigned flags);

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
};

void TMainForm::InstallDataAdapters() {
  adapters_ = new DataAdapters;
  SetDataSettings(&adapters_->settings);
  SetMsgUi(&adapters_->ui);
}

void TMainForm::RemoveDataAdapters() {
  SetMsgUi(nullptr);
  SetDataSettings(nullptr);
  delete adapters_;
  adapters_ = nullptr;
}

}  // namespace tavi
