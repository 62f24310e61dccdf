/*
 * Turns SDL key events into the one-byte virtual-key codes used by the window messages. Letters
 * and top-row digits come from the keycode, so they follow the active keyboard layout. Every other
 * key is matched by scancode, that is, by physical position, against contiguous ranges and then a
 * table; unmatched keys give 0. IsExtendedKey separately reports which scancodes count as extended
 * keys, which tells apart pairs that share one code here.
 */
#include "Platform/window/VirtualKeys.h"

#include "Platform/window/Messages.h"

#include <SDL.h>

namespace Plat::Window
{
    namespace
    {
        // Each range relies on SDL's scancodes running in order within it. F13 to F24 need their
        // own range because SDL's scancodes for them do not follow F12.
        uint8_t ByPosition(SDL_Scancode aCode)
        {
            if (aCode >= SDL_SCANCODE_A && aCode <= SDL_SCANCODE_Z)
                return static_cast<uint8_t>('A' + (aCode - SDL_SCANCODE_A));
            // Top-row 0 is tested apart because SDL orders those scancodes 1 to 9 and then 0.
            // Example: SDL_SCANCODE_5 gives '1' + 4 = '5'.
            if (aCode >= SDL_SCANCODE_1 && aCode <= SDL_SCANCODE_9)
                return static_cast<uint8_t>('1' + (aCode - SDL_SCANCODE_1));
            if (aCode == SDL_SCANCODE_0)
                return '0';
            if (aCode >= SDL_SCANCODE_F1 && aCode <= SDL_SCANCODE_F12)
                return static_cast<uint8_t>(VK_F1 + (aCode - SDL_SCANCODE_F1));
            if (aCode >= SDL_SCANCODE_F13 && aCode <= SDL_SCANCODE_F24)
                return static_cast<uint8_t>(VK_F13 + (aCode - SDL_SCANCODE_F13));
            // Keypad 0 is handled in the switch because SDL places its scancode after keypad 9.
            if (aCode >= SDL_SCANCODE_KP_1 && aCode <= SDL_SCANCODE_KP_9)
                return static_cast<uint8_t>(VK_NUMPAD1 + (aCode - SDL_SCANCODE_KP_1));

            switch (aCode)
            {
            case SDL_SCANCODE_RETURN: return VK_RETURN;
            case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
            case SDL_SCANCODE_BACKSPACE: return VK_BACK;
            case SDL_SCANCODE_TAB: return VK_TAB;
            case SDL_SCANCODE_SPACE: return VK_SPACE;
            case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
            // The equals key gives VK_OEM_PLUS because = and + share that key on a US layout.
            case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
            case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
            case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
            case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
            // The ISO key beside Enter gives the same code as backslash.
            case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
            case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
            case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
            case SDL_SCANCODE_GRAVE: return VK_OEM_3;
            case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
            case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
            case SDL_SCANCODE_SLASH: return VK_OEM_2;
            case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
            case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
            case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
            case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
            case SDL_SCANCODE_PAUSE: return VK_PAUSE;
            case SDL_SCANCODE_INSERT: return VK_INSERT;
            case SDL_SCANCODE_HOME: return VK_HOME;
            case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
            case SDL_SCANCODE_DELETE: return VK_DELETE;
            case SDL_SCANCODE_END: return VK_END;
            case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
            case SDL_SCANCODE_RIGHT: return VK_RIGHT;
            case SDL_SCANCODE_LEFT: return VK_LEFT;
            case SDL_SCANCODE_DOWN: return VK_DOWN;
            case SDL_SCANCODE_UP: return VK_UP;
            case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
            case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
            case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
            case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
            case SDL_SCANCODE_KP_PLUS: return VK_ADD;
            // Keypad Enter gives the same code as the main Enter; only IsExtendedKey tells them
            // apart.
            case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
            case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
            case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
            case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
            case SDL_SCANCODE_APPLICATION: return VK_APPS;
            case SDL_SCANCODE_MENU: return VK_APPS;
            case SDL_SCANCODE_CLEAR: return VK_CLEAR;
            case SDL_SCANCODE_SELECT: return VK_SELECT;
            case SDL_SCANCODE_CANCEL: return VK_CANCEL;
            // Left and right Ctrl, Shift and Alt collapse to one generic code each. IsExtendedKey
            // marks right Ctrl and Alt, but not right Shift.
            case SDL_SCANCODE_LCTRL:
            case SDL_SCANCODE_RCTRL: return VK_CONTROL;
            case SDL_SCANCODE_LSHIFT:
            case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
            case SDL_SCANCODE_LALT:
            case SDL_SCANCODE_RALT: return VK_MENU;
            case SDL_SCANCODE_LGUI: return VK_LWIN;
            case SDL_SCANCODE_RGUI: return VK_RWIN;
            // 0 means no virtual key, for any scancode not listed above.
            default: return 0;
            }
        }
    }

    // Example: SDLK_c is 'c', so it gives 'A' + 2 = 'C'. A letter typed through a different layout
    // still yields that letter. Keycodes outside a to z and 0 to 9, such as punctuation, fall
    // through to the scancode.
    uint8_t VirtualKeyFromSdl(int32_t anSdlKeycode, int32_t anSdlScancode)
    {
        if (anSdlKeycode >= SDLK_a && anSdlKeycode <= SDLK_z)
            return static_cast<uint8_t>('A' + (anSdlKeycode - SDLK_a));
        if (anSdlKeycode >= SDLK_0 && anSdlKeycode <= SDLK_9)
            return static_cast<uint8_t>('0' + (anSdlKeycode - SDLK_0));
        return ByPosition(static_cast<SDL_Scancode>(anSdlScancode));
    }

    // True for right Ctrl and Alt, the insert, delete, home, end and page keys, the arrows, keypad
    // Enter and divide, Num Lock, Print Screen, both GUI keys and the application key. Every other
    // scancode gives false, including the left modifiers and the rest of the keypad.
    bool IsExtendedKey(int32_t anSdlScancode)
    {
        switch (static_cast<SDL_Scancode>(anSdlScancode))
        {
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_INSERT:
        case SDL_SCANCODE_DELETE:
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_END:
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_KP_DIVIDE:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_PRINTSCREEN:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_APPLICATION:
            return true;
        default:
            return false;
        }
    }
}
