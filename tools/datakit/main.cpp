#include <cstdio>

int main(int, char**) {
    std::puts("datakit");
    return 0;
}
