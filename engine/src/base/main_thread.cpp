// The main thread's id, taken while static initialisation runs on it.
#include "base/main_thread.h"

#include <thread>

namespace QX {
namespace {

const std::thread::id gMainThread = std::this_thread::get_id();

}  // namespace

bool isMainThread() { return std::this_thread::get_id() == gMainThread; }

}  // namespace QX
