// The feature declares the shell's function itself, so that no include
// shows the dependency: only the archive's undefined symbols do.
int coreClock();
int shellCounter();

int chatCount() { return coreClock() + shellCounter(); }
