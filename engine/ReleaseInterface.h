#pragma once
// Releases a reference-counted interface (Direct3D, DirectSound) once and clears the pointer.

template <typename T> void releaseInterface(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
