// A lone function returning zero, with no includes or dependencies.
int modalManager() { return 0; }
