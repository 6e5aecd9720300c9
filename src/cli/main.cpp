#include <cstdio>
int main() { std::puts("zorvik-cli: not built yet"); return 2; }
