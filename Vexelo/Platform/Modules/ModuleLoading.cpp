/*
 * Finds a module's entry function, linked into the program or in a shared library of its
 * installation, and keeps the outcome for the life of the process. The public accessors go through
 * function-local statics that run loadModule() once for each module; it takes the linked functions
 * when they exist and otherwise calls openModule(). Either way the interface key is compared
 * before the entry function is called. The preload functions make that first call on a detached
 * thread, so that later callers find the work done.
 */
#include "Vexelo/Platform/Modules/ModuleLoading.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/Modules/SoundOutputModule.h"
#include "Vexelo/Platform/Modules/VisionModule.h"

// A program that links a module's code in (the tests, the benchmarks) defines these; the
// program that opens its modules on first use leaves them undefined.
extern "C" {
// A weak function left undefined has a null address; loadModule() tests for that to tell the two
// kinds of program apart.
const char* vexeloVisionModuleKey() __attribute__((weak));
const vexelo::VisionModule* vexeloVisionModule() __attribute__((weak));
const char* vexeloSoundOutputModuleKey() __attribute__((weak));
const vexelo::SoundOutputModule* vexeloSoundOutputModule() __attribute__((weak));
}

namespace vexelo {

namespace {

const Logger& modulesLog() {
    static const Logger log("Modules");
    return log;
}

using KeyFunction = const char* (*)();
using EntryFunction = void* (*)();

template <class Module>
struct LoadedModule {
    const Module* module = nullptr;
    std::string error;
};

template <class Module>
LoadedModule<Module> loadModule(const char* fileName, const char* keySymbol,
                                const char* entrySymbol, const char* interfaceKey,
                                const char* (*linkedKey)(), const Module* (*linkedEntry)()) {
    LoadedModule<Module> loaded;
    if (linkedKey && linkedEntry) {
        if (std::strcmp(linkedKey(), interfaceKey) == 0)
            loaded.module = linkedEntry();
        else
            loaded.error =
                std::string("the linked ") + fileName + " was built from another interface";
        return loaded;
    }
    const std::filesystem::path folder = moduleFolder();
    if (folder.empty()) {
        loaded.error = "the program's own folder cannot be read";
    } else {
        loaded.module = static_cast<const Module*>(
            openModule(folder / fileName, keySymbol, entrySymbol, interfaceKey, loaded.error));
    }
    if (!loaded.module) modulesLog().error("{}", loaded.error);
    return loaded;
}

const LoadedModule<VisionModule>& loadedVisionModule() {
    // Initialised once even when threads race: a caller that arrives while a preload is under way
    // waits here for it to finish. A failure is kept as well, so loading is not tried again.
    static const LoadedModule<VisionModule> loaded = loadModule<VisionModule>(
        "libvexelo-vision.so", "vexeloVisionModuleKey", "vexeloVisionModule",
        VEXELO_VISION_MODULE_KEY, &vexeloVisionModuleKey, &vexeloVisionModule);
    return loaded;
}

const LoadedModule<SoundOutputModule>& loadedSoundOutputModule() {
    static const LoadedModule<SoundOutputModule> loaded = loadModule<SoundOutputModule>(
        "libvexelo-sound-output.so", "vexeloSoundOutputModuleKey", "vexeloSoundOutputModule",
        VEXELO_SOUND_OUTPUT_MODULE_KEY, &vexeloSoundOutputModuleKey, &vexeloSoundOutputModule);
    return loaded;
}

}  // namespace

std::filesystem::path moduleFolder() {
    std::error_code error;
    // The kernel's link names the running executable whatever the working folder or argv[0]; the
    // error code form reports a failure without throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    return program.parent_path().parent_path() / "lib" / "vexelo";
}

void* openModule(const std::filesystem::path& file, const char* keySymbol, const char* entrySymbol,
                 const char* interfaceKey, std::string& error) {
    // RTLD_NOW resolves the module's functions here, so that a missing one fails the load and not
    // some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = "The module " + file.string() + " cannot be loaded: " + (why ? why : "unknown");
        return nullptr;
    }
    const auto key = reinterpret_cast<KeyFunction>(::dlsym(handle, keySymbol));
    const auto entry = reinterpret_cast<EntryFunction>(::dlsym(handle, entrySymbol));
    // A missing function is refused like a wrong key, and is tested first because key() could not
    // be called. The texts are compared, not the pointers, since the program and the module each
    // hold their own copy.
    if (!key || !entry || std::strcmp(key(), interfaceKey) != 0) {
        // Its code may expect another layout of every type that crosses: nothing of it is run.
        error = "The module " + file.string() +
                " was built from another version of the program and is refused.";
        ::dlclose(handle);
        return nullptr;
    }
    // Never closed: objects it made live as long as the process.
    return entry();
}

const VisionModule* visionModule() {
    return loadedVisionModule().module;
}

const std::string& visionModuleError() {
    return loadedVisionModule().error;
}

const SoundOutputModule* soundOutputModule() {
    return loadedSoundOutputModule().module;
}

const std::string& soundOutputModuleError() {
    return loadedSoundOutputModule().error;
}

void preloadVisionModule() {
    std::thread([] { visionModule(); }).detach();
}

void preloadSoundOutputModule(std::function<void()> done) {
    // `done` is moved into the thread because the parameter is gone by the time it runs. It is
    // called on this thread, so work meant for the GUI thread has to be passed on.
    std::thread([done = std::move(done)] {
        soundOutputModule();
        if (done) done();
    }).detach();
}

}  // namespace vexelo
