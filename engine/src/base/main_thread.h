// Which thread is the main one: the thread that started the program (static initialisation runs there).
#pragma once

namespace QX {

// True on the thread that ran the program's static initialisation.
bool isMainThread();

}  // namespace QX
