// Returns zero and relies on no other source or header.
int topBar() { return 0; }
