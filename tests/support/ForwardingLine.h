/*
 * Wraps a line it owns in the same interface, so that a derived line such as GapLine can note or
 * alter a call and then pass it on through Inner().
 */
#pragma once
// A serial line that hands every call to another line; test lines derive
// from it and override only the calls they watch or change.
#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace tavi::test {

class ForwardingLine : public SerialLine {
 public:
  // Takes over the line, which must not be null: the calls below dereference it without a check.
  explicit ForwardingLine(std::unique_ptr<SerialLine> inner) : inner_(std::move(inner)) {}
  bool Open(const std::string& path, int bps, std::string* why) override { return inner_->Open(path, bps, why); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool SetRate(int bps) override { return inner_->SetRate(bps); }
  int Rate() const override { return inner_->Rate(); }
  bool SetBreak(bool on) override { return inner_->SetBreak(on); }
  void PurgeInput() override { inner_->PurgeInput(); }
  void PurgeOutput() override { inner_->PurgeOutput(); }
  long Write(const uint8_t* data, size_t n, int timeoutMs) override { return inner_->Write(data, n, timeoutMs); }
  long Read(uint8_t* data, size_t n) override { return inner_->Read(data, n); }
  // Goes straight to the inner line's own ReadStamped, not through Read here: a derived line that
  // overrides Read alone, as GapLine does, does not see bytes read this way.
  long ReadStamped(uint8_t* data, LineByteStamp* stamps, size_t n) override {
    return inner_->ReadStamped(data, stamps, n);
  }
  int WaitReadable(int timeoutMs) override { return inner_->WaitReadable(timeoutMs); }
  int WaitReadableUs(int64_t timeoutUs) override { return inner_->WaitReadableUs(timeoutUs); }
  int SleepUs(int64_t timeoutUs) override { return inner_->SleepUs(timeoutUs); }
  long Waiting() override { return inner_->Waiting(); }
  void Wake() override { inner_->Wake(); }
  bool TakeLineStatus(LineStatus* status) override { return inner_->TakeLineStatus(status); }
  bool TakeLineErrors(uint32_t* errors) override { return inner_->TakeLineErrors(errors); }
  bool Gone() override { return inner_->Gone(); }

 protected:
  // For overrides to pass a call on; calling their own method again would recurse. The reference
  // is good only while this object lives.
  SerialLine& Inner() const { return *inner_; }

 private:
  std::unique_ptr<SerialLine> inner_;
};

}  // namespace tavi::test
