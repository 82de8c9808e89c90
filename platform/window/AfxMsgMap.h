#pragma once
// Message maps: the tables DECLARE_MESSAGE_MAP / BEGIN_MESSAGE_MAP build, the ON_* entry
// macros, and CCmdTarget, which looks commands up in them (Messages.cpp). Part of Afx.h;
// include that.

#include "platform/window/AfxTypes.h"

#include <type_traits>

// ---------------------------------------------------------------------------------
// Message maps

class CCmdTarget;
class CWnd;

using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage = 0; // WM_* (0 ends the table)
    UINT nCode = 0;    // WM_COMMAND: notification code
    UINT nID = 0;      // WM_COMMAND: first control id
    UINT nLastID = 0;  // WM_COMMAND: last control id
    AFX_PMSG_THUNK pfn = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)() = nullptr;
    const AFX_MSGMAP_ENTRY* lpEntries = nullptr;
};

// Filled by OnCmdMsg instead of calling the handler when a caller only asks who would
// handle a command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    AFX_PMSG_THUNK pfn = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>);                                 \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    AFX_MSGMAP_ENTRY {}                                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, memberFxn)                                                                  \
    AFX_MSGMAP_ENTRY{WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id),         \
                     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                \
                         (static_cast<ThisClass*>(t)->*(memberFxn))();                             \
                         return 0;                                                                 \
                     }},

#define ON_CONTROL(code, id, memberFxn)                                                            \
    AFX_MSGMAP_ENTRY{WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                   \
                     static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {         \
                         (static_cast<ThisClass*>(t)->*(memberFxn))();                             \
                         return 0;                                                                 \
                     }},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_MSGMAP_ENTRY{WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {    \
                         static_cast<ThisClass*>(t)->OnSysCommand(static_cast<UINT>(w), l);        \
                         return 0;                                                                 \
                     }},

#define ON_WM_PAINT()                                                                              \
    AFX_MSGMAP_ENTRY{WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {             \
                         static_cast<ThisClass*>(t)->OnPaint();                                    \
                         return 0;                                                                 \
                     }},

#define ON_WM_QUERYDRAGICON()                                                                      \
    AFX_MSGMAP_ENTRY{WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {     \
                         return reinterpret_cast<LRESULT>(                                         \
                             static_cast<ThisClass*>(t)->OnQueryDragIcon());                       \
                     }},

// Arrow keys and letters typed in a dialog with no modifier, unless the focus is in a drop-
// down list (which keeps them): OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags).
#define ON_WM_KEYDOWN()                                                                            \
    AFX_MSGMAP_ENTRY{WM_KEYDOWN, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {         \
                         static_cast<ThisClass*>(t)->OnKeyDown(static_cast<UINT>(w), 1, 0);        \
                         return 0;                                                                 \
                     }},

// A top-level window minimised (SIZE_MINIMIZED) or shown again (SIZE_RESTORED):
// OnSize(UINT nType, int cx, int cy) with the client size.
#define ON_WM_SIZE()                                                                               \
    AFX_MSGMAP_ENTRY{WM_SIZE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {          \
                         static_cast<ThisClass*>(t)->OnSize(static_cast<UINT>(w),                  \
                                                            static_cast<int>(l & 0xFFFF),          \
                                                            static_cast<int>((l >> 16) & 0xFFFF)); \
                         return 0;                                                                 \
                     }},

#define ON_WM_TIMER()                                                                              \
    AFX_MSGMAP_ENTRY{WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {           \
                         static_cast<ThisClass*>(t)->OnTimer(static_cast<UINT_PTR>(w));            \
                         return 0;                                                                 \
                     }},

// Files dropped on a window that accepts them: OnDropFiles(HDROP hDropInfo).
#define ON_WM_DROPFILES()                                                                          \
    AFX_MSGMAP_ENTRY{WM_DROPFILES, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {       \
                         static_cast<ThisClass*>(t)->OnDropFiles(reinterpret_cast<HDROP>(w));      \
                         return 0;                                                                 \
                     }},

// Any message, handled by LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    AFX_MSGMAP_ENTRY{static_cast<UINT>(message), 0, 0, 0,                                          \
                     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                            \
                         return (static_cast<ThisClass*>(t)->*(memberFxn))(w, l);                  \
                     }},

// ---------------------------------------------------------------------------------
// CCmdTarget (Messages.cpp)

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Looks for a WM_COMMAND entry (nCode, nID) in this object's message map chain and
    // calls it (or, with pHandlerInfo, only reports it). TRUE when an entry was found.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    // TRUE when the message map chain has an entry for this (non-command) message.
    BOOL HasMessageHandler(UINT nMessage) const {
        return FindMessageEntry(nMessage, 0, 0) != nullptr ? TRUE : FALSE;
    }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of the chain matching the message (and for WM_COMMAND, code and id).
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};
