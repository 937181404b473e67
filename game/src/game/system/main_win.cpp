// The program's entry. The window, the pump and the application frame come with the game core.
#include <cstdio>

int main() {
    std::puts("pellmora: the application frame is not built yet");
    return 0;
}
