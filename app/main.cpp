// Entry point of the desktop game, the headless runs and the script driver.
#include "app/App.h"

int main(int argc, char** argv) { return vh::app::main(argc, argv); }
