// Linked into sanitized test programs only. LeakSanitizer reports every
// block still allocated at exit that nothing points to, those the system's
// shared libraries make for themselves while they load included: glib's
// first quark table, made by glib's load-time constructor and dropped on
// purpose once it grows, is one, and without glib's debug symbols its frames
// have no names a suppression could match without hiding all of glib.
//
// The check is off on the main thread from the first function the loader
// runs (this program's pre-init array, before any shared library's
// constructor) to this program's first constructor (priority 101), which the
// loader runs after every shared library's constructors. Blocks made in that
// window, and blocks reachable only from them, are not reported. It holds
// the constructors of the system's libraries and of this project's shared
// libraries the program links (their static initialisers: registrations of
// types and resources, global tables), which run once per process. This
// program's own static initialisers and everything from main on are checked
// as before; tests/scripts/sanitizer plants leaks there.

#include <sanitizer/lsan_interface.h>

namespace {

void leakCheckOffWhileLibrariesLoad()
{
    __lsan_disable();
}

__attribute__((constructor(101))) void leakCheckOnOnceLibrariesLoaded()
{
    __lsan_enable();
}

} // namespace

__attribute__((section(".preinit_array"), used)) void (*mervantaLeakCheckOffAtLoad)() = &leakCheckOffWhileLibrariesLoad;
