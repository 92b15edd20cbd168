// Below the features: a feature may call it.
int coreClock() { return 3; }
