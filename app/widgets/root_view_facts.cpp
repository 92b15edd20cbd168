#include "app/widgets/root_view_facts.h"

#include "moc_root_view_facts.cpp"
