#pragma once
// A communication link for tests whose thread, once asked to end, drains
// for a given time before it ends.
#include <atomic>
#include <chrono>
#include <thread>

#include "app/CommCtl.h"

namespace tavi::test {

// A link whose thread drains for a while after it is asked to end.
class FakeLink final : public ICommCtl {
 public:
  explicit FakeLink(int drainMs) : drainMs_(drainMs) {}
  ~FakeLink() override {
    terminate_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Start() {
    exists_ = true;
    started_ = true;
    thread_ = std::thread([this] {
      while (!terminate_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(drainMs_));
      exists_ = false;
    });
  }
  void SetAbort(int on) override { abort_ = on; }
  int IsAbort() const override { return abort_; }
  void SetCnctChk(int on) override { cnct_ = on; }
  int IsCnctChk() const override { return cnct_; }
  bool ThreadExists() const override {
    const bool exists = exists_;
    if (!exists && started_) ++looksAfterEnd_;
    return exists;
  }
  // How often the thread was looked at after it had ended.
  int LooksAfterEnd() const { return looksAfterEnd_; }
  void RequestTerminate() override { terminate_ = true; }

 private:
  int drainMs_;
  std::atomic<int> abort_{0}, cnct_{0};
  std::atomic<bool> exists_{false}, terminate_{false}, started_{false};
  mutable std::atomic<int> looksAfterEnd_{0};
  std::thread thread_;
};

}  // namespace tavi::test
