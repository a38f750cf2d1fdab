#pragma once
// An object built in place and never destroyed, for a function-local static that something may still
// use while the process ends. exit() destroys the statics built after an exit handler was registered
// before it runs that handler, and it destroys them beside the threads still running: the client's exit
// guard (engine/FatalExit.h) runs its orderly shut-down from such a handler, and the main thread's frame
// goes on while another thread's exit() destroys them. What the object owns stays with it to the end of
// the process, where the system takes it back.
//
//     Registry& registry() {
//         static NeverDestroyed<Registry> registry;
//         return *registry;
//     }

#include <new>
#include <utility>

template <typename T> class NeverDestroyed {
public:
    template <typename... Args> explicit NeverDestroyed(Args&&... args) {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }

private:
    T* get() { return std::launder(reinterpret_cast<T*>(m_storage)); }
    const T* get() const { return std::launder(reinterpret_cast<const T*>(m_storage)); }

    alignas(T) unsigned char m_storage[sizeof(T)];
};
