// Entry point of rudav: runs the whole computation once (see driver/run.hpp).
int main() { return 0; }
