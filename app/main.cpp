// Entry point of the desktop game and the headless driver.
int main() { return 0; }
