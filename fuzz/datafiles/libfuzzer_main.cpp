// libFuzzer entry: every target of this folder is one FuzzOne.
#include <cstddef>
#include <cstdint>

int FuzzOne(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOne(data, size);
  return 0;
}
