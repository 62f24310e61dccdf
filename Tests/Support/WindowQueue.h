#pragma once
// The test thread's window message queue.
#include "Platform/window/MessageQueue.h"

namespace KilnTest
{
    // Empties the queue; true when a WM_QUIT was among what it held.
    inline bool TakeQuit()
    {
        Plat::Window::Message message;
        bool quit = false;
        while (Plat::Window::PeekMessage(message, nullptr, 0, 0, Plat::Window::PM_REMOVE))
            quit = quit || message.message == Plat::Window::WM_QUIT;
        return quit;
    }
}
