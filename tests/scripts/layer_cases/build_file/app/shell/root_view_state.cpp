// Returns a constant and includes nothing, so it compiles alone.
int rootView() { return 0; }
