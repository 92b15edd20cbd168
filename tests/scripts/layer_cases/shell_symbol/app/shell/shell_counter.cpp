// Defined only in the shell's library.
int shellCounter() { return 4; }
