/* The smallest program the whole-process comparison measures against. */
int main(void) { return 0; }
