#pragma once

#include <QString>

#include <memory>

namespace mervanta {

// The loaded core library. Search order: the folder named by
// MESSAGING_CORE_DIR (an absolute path) when it holds the file, then the
// executable's own folder, then the platform's search by plain file name.
// A folder below the current working directory is never searched, so
// nobody who controls that folder can plant a library.
class CoreLibrary {
public:
    struct SearchInputs {
        QString overrideDir;   // value of MESSAGING_CORE_DIR, may be empty
        QString executableDir; // the running executable's folder
        QString fileName;      // "libmessaging.so"
    };

    static SearchInputs defaultInputs();
    // Throws LibraryLoadError with the platform's text when nothing loads.
    static std::unique_ptr<CoreLibrary> load(const SearchInputs& inputs);

    ~CoreLibrary();
    CoreLibrary(const CoreLibrary&) = delete;
    CoreLibrary& operator=(const CoreLibrary&) = delete;

    // Looks an export up by name; throws LookupError when it is missing.
    void* symbol(const char* name) const;
    void* nativeHandle() const { return m_handle; }
    // The full path of the module that was loaded.
    const QString& loadedPath() const { return m_loadedPath; }
    // How the library was opened (which path was tried first, which won).
    const QString& debugText() const { return m_debugText; }

private:
    CoreLibrary(void* handle, QString loadedPath, QString debugText);

    void* m_handle;
    QString m_loadedPath;
    QString m_debugText;
};

} // namespace mervanta
