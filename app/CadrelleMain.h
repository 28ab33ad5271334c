#pragma once
// The program's body: main calls it, and the tests run it as the program.

// Shows the main window and returns the program's exit status once the
// application quits; without a display or a font it says so in one line on
// the error output and returns non-zero.
int cadrelle_main(int argc, char** argv);
