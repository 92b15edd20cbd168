// A tiny shared library that the loader tests copy around and load in place
// of the core library. It exports none of the core library's exports.
extern "C" __attribute__((visibility("default"))) int loader_probe_id()
{
    return 42;
}
