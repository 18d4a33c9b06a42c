/*
 * Connects Qt to the control framework. Each windowed control has a TWindowWidget that turns Qt
 * key, mouse, wheel, focus, resize, close and paint events into Win32-style messages delivered
 * through the control's Perform. Process-wide state lives here as well: the set of live handles,
 * the framework's focus window, the one window locked against painting, the cursor window during
 * WM_SETCURSOR, the paint depth, and the input state that key and button queries read. An inner Qt
 * widget is event-filtered so that its input goes through the control first and reaches the widget
 * only when forwarded back. Invalid regions gather in a pending region handed to Qt by one posted
 * event, and every entry from Qt runs guarded so exceptions go to the application's handler.
 */
#include "platform/controls/WindowWidgetQt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <unordered_set>

#include "platform/controls/Forms.h"
#include "platform/graphics/CanvasQt.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

namespace carrelon {

namespace {

// Events of our own: a posted message, and the deferred hand-over of invalid regions to Qt.
const QEvent::Type PostedMessageEvent = static_cast<QEvent::Type>(QEvent::User + 301);
// Posted when the pending region is waiting to be handed to Qt; only one is in flight per widget,
// as FFlushPosted tracks.
const QEvent::Type FlushPaintEvent = static_cast<QEvent::Type>(QEvent::User + 302);

// A posted message keeps the keyboard and mouse state of the moment it was posted: a key the
// control posts on from a key it is handling reads the same Shift and Ctrl when it arrives.
class TPostedMessage : public QEvent {
public:
    // Keeps a copy of the message and of the input state of the moment it was posted.
    TPostedMessage(const TMessage& M, const TInputState& Input)
        : QEvent(PostedMessageEvent), Message(M), Input(Input) {}
    TMessage Message;
    TInputState Input;
};

// A function-local static, so it exists on first use. It holds each widget from construction until
// DetachControl or destruction, and IsLiveWindow checks handles against it.
std::unordered_set<const TWindowWidget*>& LiveWindows() {
    static std::unordered_set<const TWindowWidget*> Set;
    return Set;
}

// QPointer turns null when the widget is deleted, so FocusedWindow returns null rather than a
// dangling handle.
QPointer<TWindowWidget> GFocus;
// Set while SetFocusWindow moves Qt's focus, so the FocusIn that results does not enter
// SetFocusWindow again.
bool GSyncingQtFocus = false;
// At most one window is locked at a time; LockWindowUpdate refuses a second one.
QPointer<TWindowWidget> GLocked;
// Set only while WM_SETCURSOR is being sent, so CursorWindow names the window being asked and not
// merely the one under the pointer.
QPointer<TWindowWidget> GCursorWindow;

// Keeps the input state of one Qt event while its messages are handled.
class TInputScope {
public:
    // Saves the previous state and restores it on destruction, so scopes nest: a message sent
    // while another event is handled leaves the outer state intact.
    TInputScope(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
        : FSaved(CurrentInputState()) {
        CurrentInputState() = {true, Modifiers, Buttons};
    }
    ~TInputScope() { CurrentInputState() = FSaved; }

private:
    TInputState FSaved;
};

// The characters a key event types, as the message loop would translate them.
std::u32string CharactersOf(const QKeyEvent* E) {
    // Text from Qt wins. Without text, Return gives 13, or 10 when Ctrl is held, and Ctrl with a
    // letter gives its control code, so Ctrl+C yields 3. Backtab types a Tab character too.
    std::u32string Result;
    const bool Ctrl = E->modifiers().testFlag(Qt::ControlModifier);
    const QString Text = E->text();
    if (!Text.isEmpty()) {
        for (char32_t C : Text.toUcs4())
            Result.push_back(C);
        return Result;
    }
    switch (E->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Result.push_back(Ctrl ? 10 : 13);
            break;
        case Qt::Key_Tab:
            Result.push_back(9);
            break;
        case Qt::Key_Backtab:
            Result.push_back(9);
            break;
        case Qt::Key_Backspace:
            Result.push_back(8);
            break;
        case Qt::Key_Escape:
            Result.push_back(27);
            break;
        default:
            if (E->key() >= Qt::Key_A && E->key() <= Qt::Key_Z) {
                if (Ctrl) Result.push_back(static_cast<char32_t>(E->key() - Qt::Key_A + 1));
            }
            break;
    }
    return Result;
}

}  // namespace

// Stops any exception from leaving into Qt's event loop; std::exceptions and all others alike go
// to the application's HandleException, with the sender given.
void GuardedCall(TObject* Sender, const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const std::exception& E) {
        Application()->HandleException(Sender, E);
    } catch (...) {
        Application()->HandleException(Sender, Exception("Unknown exception"));
    }
}

TInputState& CurrentInputState() {
    static TInputState State;
    return State;
}

// Handles are compared by address with the widgets in LiveWindows, so null or a destroyed window
// is rejected.
bool IsLiveWindow(HWND Handle) {
    return Handle != nullptr && LiveWindows().count(Handle) != 0;
}

HWND FocusedWindow() {
    return GFocus.data();
}

void ForgetFocusWindow() {
    // Drops the focus without sending WM_KILLFOCUS to anyone.
    GFocus = nullptr;
}

void PostWindowMessage(HWND Handle, const TMessage& Message) {
    // Qt takes ownership of the posted event. It carries the input state of this moment, and
    // DispatchPostedKey reinstates that state.
    QCoreApplication::postEvent(Handle, new TPostedMessage(Message, CurrentInputState()));
}

// A posted key takes the road of typed input: the control's CN_ notification first, which
// hands keys it does not claim to the form as dialog keys (a posted Tab moves the focus).
void TWindowWidget::DispatchPostedKey(const TMessage& M, const TInputState& Input) {
    // An invalid saved state is not applied, so the key then reads the state current at delivery;
    // the local struct restores the prior state on every return.
    const TInputState Saved = CurrentInputState();
    if (Input.Valid) CurrentInputState() = Input;
    struct TRestore {
        TInputState S;
        ~TRestore() { CurrentInputState() = S; }
    } Restore{Saved};
    QPointer<TWindowWidget> Self(this);
    if (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN) {
        // A non-zero notification result means the key was claimed; the check on Self stops
        // delivery if the window was destroyed meanwhile.
        if (Send(CN_BASE + M.Msg, M.WParam, M.LParam) != 0 || !Self) return;
    }
    Send(M.Msg, M.WParam, M.LParam);
}

QWidget* CursorWindow() {
    // Inside WM_SETCURSOR this is the window being asked; otherwise it is whatever Qt finds under
    // the pointer.
    if (GCursorWindow) return GCursorWindow.data();
    return QApplication::widgetAt(QCursor::pos());
}

bool LockWindowUpdate(HWND Handle) {
    // A null handle unlocks. A non-live handle, or a lock held by another window, is refused;
    // locking the same window again succeeds.
    if (Handle == nullptr) {
        TWindowWidget* Old = GLocked.data();
        GLocked = nullptr;
        // What was held back is painted from the event loop, as far as it is still invalid
        // then: a window validated right after the unlock paints nothing of it.
        if (Old != nullptr) {
            // Window widgets carry no meta-object of their own: the children are told apart
            // from inner Qt widgets by their C++ type.
            for (QWidget* Child : Old->findChildren<QWidget*>())
                if (auto* W = dynamic_cast<TWindowWidget*>(Child)) W->FlushPendingLater();
            Old->FlushPendingLater();
        }
        return true;
    }
    // Unlocking posts flushes instead of painting at once, so only what is still invalid when the
    // event loop gets there is painted.
    if (!IsLiveWindow(Handle)) return false;
    if (GLocked && GLocked.data() != Handle) return false;
    GLocked = Handle;
    return true;
}

namespace {
// Raised by each paintEvent for its duration, so nested paints count as well.
int GPaintDepth = 0;
}  // namespace

bool PaintInProgress() {
    return GPaintDepth != 0;
}

// A widget is locked when it or any ancestor is the locked window.
bool IsPaintLocked(const QWidget* Widget) {
    if (GLocked.isNull()) return false;
    for (const QWidget* W = Widget; W != nullptr; W = W->parentWidget())
        if (W == GLocked.data()) return true;
    return false;
}

// A non-live target is refused, and the current focus is returned unchanged; asking for the window
// that already has the focus sends nothing. GFocus is changed before WM_KILLFOCUS so the old
// window already reads the new focus. The returned value is the previous focus window, and null
// removes the focus.
HWND SetFocusWindow(HWND Handle) {
    if (Handle != nullptr && !IsLiveWindow(Handle)) return GFocus.data();
    TWindowWidget* Old = GFocus.data();
    if (Old == Handle) return Old;
    GFocus = Handle;
    if (Old != nullptr) Old->Send(WM_KILLFOCUS, reinterpret_cast<std::intptr_t>(Handle), 0);
    // The killed window may have moved the focus elsewhere already.
    if (Handle != nullptr && GFocus.data() == Handle) {
        {
            // The flag stops the FocusIn or focusInEvent that setFocus raises from calling back
            // into this function.
            GSyncingQtFocus = true;
            Handle->FocusTarget()->setFocus(Qt::OtherFocusReason);
            GSyncingQtFocus = false;
        }
        Handle->Send(WM_SETFOCUS, reinterpret_cast<std::intptr_t>(Old), 0);
    }
    return Old;
}

// ---- Key translation ------------------------------------------------------------------------

Word VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers) {
    // Letters and digits share their codes with the virtual keys, so Key_A maps to 'A' unchanged,
    // and a keypad 5 becomes VK_NUMPAD0 + 5. F-keys keep their offset, so F3 gives VK_F1 + 2. Keys
    // without an entry give 0, which callers treat as no virtual key.
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return static_cast<Word>(QtKey);
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
        if (Modifiers.testFlag(Qt::KeypadModifier))
            return static_cast<Word>(VK_NUMPAD0 + (QtKey - Qt::Key_0));
        return static_cast<Word>(QtKey);
    }
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (QtKey - Qt::Key_F1));
    switch (QtKey) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Clear:
            return VK_CLEAR;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Select:
            return VK_SELECT;
        case Qt::Key_Print:
            return VK_PRINT;
        case Qt::Key_Execute:
            return VK_EXECUTE;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Help:
            return VK_HELP;
        case Qt::Key_Meta:
            return VK_LWIN;
        case Qt::Key_Menu:
            return VK_APPS;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        case Qt::Key_Semicolon:
            return 0xBA;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            // Keypad variants of these keys get their numeric-pad virtual keys, and the others get
            // fixed codes.
            return Modifiers.testFlag(Qt::KeypadModifier) ? VK_ADD : 0xBB;
        case Qt::Key_Comma:
            return 0xBC;
        case Qt::Key_Minus:
            return Modifiers.testFlag(Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
        case Qt::Key_Period:
            return Modifiers.testFlag(Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
        case Qt::Key_Slash:
            return Modifiers.testFlag(Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
        case Qt::Key_QuoteLeft:
            return 0xC0;
        case Qt::Key_BracketLeft:
            return 0xDB;
        case Qt::Key_Backslash:
            return 0xDC;
        case Qt::Key_BracketRight:
            return 0xDD;
        case Qt::Key_Apostrophe:
            return 0xDE;
        default:
            return 0;
    }
}

// Only a subset maps back. Numeric-pad digits become plain digit keys, so VK_NUMPAD3 gives Key_3,
// without the keypad flag. Anything unmapped gives 0.
int QtKeyFromVirtualKey(Word Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return Key;
    if (Key >= VK_F1 && Key <= VK_F1 + 23) return Qt::Key_F1 + (Key - VK_F1);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return Qt::Key_0 + (Key - VK_NUMPAD0);
    switch (Key) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_SHIFT:
            return Qt::Key_Shift;
        case VK_CONTROL:
            return Qt::Key_Control;
        case VK_MENU:
            return Qt::Key_Alt;
        default:
            return 0;
    }
}

// ---- The widget -----------------------------------------------------------------------------

TWindowWidget::TWindowWidget(TWinControl* Control, QWidget* Parent)
    : QWidget(Parent), FControl(Control) {
    // The widget is registered as live before any handle to it can be passed around.
    LiveWindows().insert(this);
    // Focus moves only through the framework (SetFocus, the form's tab order), never by Qt's
    // click or Tab handling.
    setFocusPolicy(Qt::NoFocus);
    // Without mouse tracking, Qt would report moves only while a button is held, and WM_MOUSEMOVE
    // would not follow a hovering pointer.
    setMouseTracking(true);
    // Qt does not clear the background before painting, because WM_ERASEBKGND and WM_PAINT cover
    // the client area and PaintFrame covers the frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TWindowWidget::~TWindowWidget() {
    LiveWindows().erase(this);
    FControl = nullptr;
    // The filters are removed here, before QWidget's destructor deletes the children, so no child
    // event reaches this half-destroyed object's eventFilter.
    if (FInner) FInner->removeEventFilter(this);
    if (FInnerViewport) FInnerViewport->removeEventFilter(this);
}

void TWindowWidget::DetachControl() {
    // After this, Send returns 0, IsLiveWindow rejects the handle, and the timers are dropped.
    FControl = nullptr;
    // From here on the handle names no window, even before Qt deletes the widget.
    LiveWindows().erase(this);
    FTimers.clear();
}

// A replaced widget loses its filters first, so it stops passing input to this window.
void TWindowWidget::SetInner(QWidget* Inner) {
    if (FInner) FInner->removeEventFilter(this);
    if (FInnerViewport) FInnerViewport->removeEventFilter(this);
    FInner = Inner;
    FInnerViewport = nullptr;
    if (Inner != nullptr) {
        Inner->setParent(this);
        // The filter routes the inner widget's input to HandleInput before the widget sees it.
        Inner->installEventFilter(this);
        // A scrolling widget takes the mouse on its viewport: that input passes the control's
        // dispatch first too.
        if (auto* Area = qobject_cast<QAbstractScrollArea*>(Inner)) {
            FInnerViewport = Area->viewport();
            FInnerViewport->installEventFilter(this);
            FInnerViewport->setMouseTracking(true);
        }
        Inner->setMouseTracking(true);
        // Click focus lets Qt focus the widget on a click, and the resulting FocusIn in
        // HandleInput moves the framework's focus to this window.
        Inner->setFocusPolicy(Qt::ClickFocus);
        Inner->show();
        LayoutChrome();
    }
}

std::intptr_t TWindowWidget::Send(Cardinal Msg, std::intptr_t WParam, std::intptr_t LParam) {
    // A detached window answers 0 to every message.
    if (FControl == nullptr) return 0;
    return FControl->Perform(Msg, WParam, LParam);
}

QRect TWindowWidget::ClientRectInWidget() const {
    // Without a control, the whole widget counts as client area.
    if (FControl == nullptr) return rect();
    const TPoint O = FControl->GetClientOrigin();
    const TRect C = FControl->GetClientRect();
    return QRect(O.X, O.Y, C.Width(), C.Height());
}

// With an inner widget, that widget's own bars follow WS_VSCROLL and WS_HSCROLL, and it covers the
// client rect; the early return means no own bars are created. Otherwise the bars are made on
// first need and later only hidden. A client rect at (2,2) of 96x50 puts the horizontal bar at y
// 52 (bottom 51 plus 1), 96 wide.
void TWindowWidget::LayoutChrome() {
    const QRect C = ClientRectInWidget();
    const std::int32_t Style = FControl != nullptr ? FControl->GetWindowStyle() : 0;
    if (FInner) {
        // A scrolling inner widget shows its own bars as the window style asks.
        if (auto* Area = qobject_cast<QAbstractScrollArea*>(FInner.data())) {
            Area->setVerticalScrollBarPolicy((Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
            Area->setHorizontalScrollBarPolicy((Style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
        }
        FInner->setGeometry(C);
        return;
    }
    const bool Show[2] = {(Style & WS_HSCROLL) != 0, (Style & WS_VSCROLL) != 0};
    for (int i = 0; i < 2; ++i) {
        if (Show[i] && !FScrollBars[i]) {
            FScrollBars[i] =
                std::make_unique<QScrollBar>(i == 0 ? Qt::Horizontal : Qt::Vertical, this);
            FScrollBars[i]->setFocusPolicy(Qt::NoFocus);
            const int Bar = i == 0 ? SB_HORZ : SB_VERT;
            QObject::connect(FScrollBars[i].get(), &QAbstractSlider::actionTriggered,
                             [this, Bar](int Action) {
                                 // Bar actions reach the control as scroll messages, guarded like
                                 // any other event.
                                 GuardedCall(FControl, [&] { HandleScrollAction(Bar, Action); });
                             });
            ApplyScrollInfo(Bar);
        }
        if (FScrollBars[i]) FScrollBars[i]->setVisible(Show[i]);
    }
    if (Show[0])
        FScrollBars[0]->setGeometry(C.left(), C.bottom() + 1, C.width(),
                                    GetSystemMetrics(SM_CYHSCROLL));
    if (Show[1])
        FScrollBars[1]->setGeometry(C.right() + 1, C.top(), GetSystemMetrics(SM_CXVSCROLL),
                                    C.height());
    if (FInner) FInner->setGeometry(C);
}

void TWindowWidget::ApplyScrollInfo(int Bar) {
    const int i = Bar == SB_VERT ? 1 : 0;
    if (!FScrollBars[i]) return;
    const TScrollInfo& S = FScroll[i];
    QScrollBar* B = FScrollBars[i].get();
    // Blocked so setting the range and value emits no signal back into HandleScrollAction.
    const QSignalBlocker Block(B);
    const int Page = static_cast<int>(S.nPage);
    // Win32 ranges include the page; Qt's maximum is the last position of the page's top.
    const int Max = Page > 0 ? std::max(S.nMin, S.nMax - Page + 1) : S.nMax;
    B->setRange(S.nMin, Max);
    B->setPageStep(Page > 0 ? Page : 1);
    B->setValue(S.nPos);
}

// Only the listed slider actions become SB_ codes; others are ignored. nTrackPos is set before
// sending, so the control can read the dragged position. A move that is not a drag, such as a
// wheel over the bar, also gets SB_THUMBPOSITION because no release will follow. Afterwards the
// bar is put back to the control's nPos, so it moves only when the control sets its position.
void TWindowWidget::HandleScrollAction(int Bar, int Action) {
    int Code = -1;
    const int Index = Bar == SB_VERT ? 1 : 0;
    switch (Action) {
        case QAbstractSlider::SliderSingleStepAdd:
            Code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            Code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            Code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            Code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            Code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            Code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            Code = SB_THUMBTRACK;
            break;
        default:
            break;
    }
    if (Code < 0) return;
    QPointer<TWindowWidget> Self(this);
    QScrollBar* B = FScrollBars[Index].get();
    // The control moves the bar itself (SetScrollPos); Qt's own move is undone.
    const int Requested = B->sliderPosition();
    FScroll[Index].nTrackPos = Requested;
    const std::intptr_t W = MakeLParam(Code, Code == SB_THUMBTRACK ? Requested : 0);
    Send(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, W, 0);
    if (Self && Code == SB_THUMBTRACK && !B->isSliderDown())
        Send(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeLParam(SB_THUMBPOSITION, Requested), 0);
    if (Self) {
        B->setSliderPosition(FScroll[Index].nPos);
        ApplyScrollInfo(Bar);
    }
}

// ---- Invalidation ---------------------------------------------------------------------------

void TWindowWidget::InvalidateClient(const QRegion& Region) {
    // Nothing is collected while redraw is off. Client coordinates are shifted to widget
    // coordinates and clipped to the client rect, so a 10x10 rect at (0,0) with the client at
    // (2,2) adds (2,2) 10x10.
    if (!FRedraw) return;
    const QRect C = ClientRectInWidget();
    FPending += Region.translated(C.topLeft()).intersected(C);
    FlushPendingLater();
}

void TWindowWidget::FlushPendingLater() {
    // Repeated invalidations before the flush runs share one posted event.
    if (FPending.isEmpty() || FFlushPosted) return;
    FFlushPosted = true;
    QCoreApplication::postEvent(this, new QEvent(FlushPaintEvent));
}

void TWindowWidget::ValidateClient(const QRegion& Region) {
    // Subtraction needs no clipping, because only the client part of anything was ever added.
    FPending -= Region.translated(ClientRectInWidget().topLeft());
}

void TWindowWidget::UpdateNow() {
    // Paints synchronously; a locked, hidden or non-redrawing window keeps its pending region.
    if (FPending.isEmpty() || !FRedraw || IsPaintLocked(this) || !isVisible()) return;
    repaint(FPending);
}

void TWindowWidget::SetRedraw(bool Value) {
    FRedraw = Value;
    // Turning redraw off discards what was pending, and turning it on invalidates nothing by
    // itself.
    if (!Value) FPending = QRegion();
}

// ---- Timers ---------------------------------------------------------------------------------

bool TWindowWidget::StartTimer(std::uintptr_t Id, Cardinal Elapse) {
    // One timer per Id: starting an Id again restarts the existing timer. If the start fails, the
    // entry is removed and false is returned.
    std::unique_ptr<TPlatformTimer>& Timer = FTimers[Id];
    if (!Timer)
        Timer = std::make_unique<TPlatformTimer>([this, Id] {
            GuardedCall(FControl, [&] { Send(WM_TIMER, static_cast<std::intptr_t>(Id), 0); });
        });
    if (Timer->Start(Elapse, true)) return true;
    FTimers.erase(Id);
    return false;
}

bool TWindowWidget::StopTimer(std::uintptr_t Id) {
    auto It = FTimers.find(Id);
    if (It == FTimers.end()) return false;
    FTimers.erase(It);
    return true;
}

// ---- Events ---------------------------------------------------------------------------------

bool TWindowWidget::ForwardToInner(QEvent* Event) {
    // The flag is saved and restored so forwarding can nest. While it is set, eventFilter lets the
    // inner widget's events pass, and input propagating back to this widget is absorbed in
    // EventUnguarded.
    if (!FInner) return false;
    const bool Saved = FForwarding;
    FForwarding = true;
    // Input that arrived at the viewport goes back there, in the viewport's coordinates.
    QWidget* Target = FInputSource == FInnerViewport.data() && FInnerViewport
                          ? FInnerViewport.data()
                          : FInner.data();
    const bool Result = QCoreApplication::sendEvent(Target, Event);
    FForwarding = Saved;
    return Result;
}

bool TWindowWidget::event(QEvent* Event) {
    bool Result = true;
    GuardedCall(FControl, [&] { Result = EventUnguarded(Event); });
    return Result;
}

bool TWindowWidget::EventUnguarded(QEvent* Event) {
    if (Event->type() == PostedMessageEvent) {
        // Posted keys take the notification road; any other posted message is sent directly.
        const auto* Posted = static_cast<TPostedMessage*>(Event);
        const TMessage M = Posted->Message;
        if (M.Msg >= WM_KEYFIRST && M.Msg <= WM_KEYLAST) {
            DispatchPostedKey(M, Posted->Input);
            return true;
        }
        Send(M.Msg, M.WParam, M.LParam);
        return true;
    }
    if (Event->type() == FlushPaintEvent) {
        // The flag is cleared first, so invalidations made while painting can post a new flush.
        // update only schedules the paint.
        FFlushPosted = false;
        if (!FPending.isEmpty() && FRedraw && !IsPaintLocked(this)) update(FPending);
        return true;
    }
    // Input the inner widget ignored comes back up to its parent, this widget; it was handled.
    if (FForwarding && Event->spontaneous() == false &&
        (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease ||
         Event->type() == QEvent::Wheel || Event->type() == QEvent::MouseButtonPress ||
         Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::MouseMove ||
         Event->type() == QEvent::MouseButtonDblClick)) {
        Event->accept();
        return true;
    }
    // Input that reaches this widget itself becomes messages; anything else gets Qt's default
    // handling.
    if (HandleInput(this, Event)) return true;
    return QWidget::event(Event);
}

bool TWindowWidget::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Watched == FInner.data() || (FInnerViewport && Watched == FInnerViewport.data())) &&
        !FForwarding) {
        bool Result = true;
        // Returning true keeps the event from the inner widget, which gets it only when
        // DefaultHandler forwards it.
        GuardedCall(FControl, [&] { Result = HandleInput(static_cast<QWidget*>(Watched), Event); });
        return Result;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TWindowWidget::HandleInput(QWidget* Source, QEvent* Event) {
    if (FControl == nullptr) return false;
    const bool FromInner = Source != this;
    struct TRestore {
        QPointer<TWindowWidget> Self;
        QEvent* SavedEvent;
        QWidget* SavedSource;
        // Restores the outer event and source so nested dispatches leave them intact, unless the
        // widget was deleted meanwhile.
        ~TRestore() {
            if (!Self) return;
            Self->FCurrentEvent = SavedEvent;
            Self->FInputSource = SavedSource;
        }
    } Restore{this, FCurrentEvent, FInputSource};
    FCurrentEvent = Event;
    FInputSource = Source;

    switch (Event->type()) {
        case QEvent::KeyPress:
            HandleKeyPress(static_cast<QKeyEvent*>(Event));
            return true;
        case QEvent::KeyRelease:
            HandleKeyRelease(static_cast<QKeyEvent*>(Event));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* M = static_cast<QMouseEvent*>(Event);
            QPoint P = M->position().toPoint();
            // Coordinates from the inner widget or its viewport are mapped into this widget first.
            if (FromInner) P = Source->mapTo(this, P);
            HandleMouse(M, P);
            return true;
        }
        case QEvent::Wheel: {
            auto* W = static_cast<QWheelEvent*>(Event);
            TInputScope Scope(W->modifiers(), W->buttons());
            std::intptr_t Keys = 0;
            if (W->modifiers().testFlag(Qt::ShiftModifier)) Keys |= MK_SHIFT;
            if (W->modifiers().testFlag(Qt::ControlModifier)) Keys |= MK_CONTROL;
            if (W->buttons().testFlag(Qt::LeftButton)) Keys |= MK_LBUTTON;
            if (W->buttons().testFlag(Qt::RightButton)) Keys |= MK_RBUTTON;
            if (W->buttons().testFlag(Qt::MiddleButton)) Keys |= MK_MBUTTON;
            // The vertical delta is used unless it is zero; Qt reports 120 per wheel notch.
            const int Delta = W->angleDelta().y() != 0 ? W->angleDelta().y() : W->angleDelta().x();
            const QPoint G = W->globalPosition().toPoint();
            Send(WM_MOUSEWHEEL, MakeLParam(static_cast<int>(Keys), Delta),
                 MakeLParam(G.x(), G.y()));
            return true;
        }
        // Only this widget's own Enter and Leave become messages; the inner widget's are left to
        // the inner widget.
        case QEvent::Enter:
            if (!FromInner) Send(CM_MOUSEENTER, 0, 0);
            return FromInner ? false : true;
        case QEvent::Leave:
            if (!FromInner) Send(CM_MOUSELEAVE, 0, 0);
            return FromInner ? false : true;
        case QEvent::FocusIn:
            // Returns false, so the inner widget still receives its focus event after the
            // framework focus has moved here.
            if (FromInner && !GSyncingQtFocus && GFocus.data() != this) SetFocusWindow(this);
            return false;
        case QEvent::ContextMenu:
            return true;  // right clicks go through WM_RBUTTONUP
        case QEvent::InputMethod:
            // A composition is in progress while the input method shows uncommitted text.
            FImeComposing = !static_cast<QInputMethodEvent*>(Event)->preeditString().isEmpty();
            return false;
        case QEvent::ShortcutOverride: {
            // Keys reach the control before any application shortcut.
            Event->accept();
            return true;
        }
        default:
            return false;
    }
}

void TWindowWidget::HandleKeyPress(QKeyEvent* Event) {
    TInputScope Scope(Event->modifiers(), QGuiApplication::mouseButtons());
    QPointer<TWindowWidget> Self(this);
    const bool Alt = Event->modifiers().testFlag(Qt::AltModifier);
    const Word VK = VirtualKeyFromQt(Event->key(), Event->modifiers());
    // The Win32 key-data layout applies: a repeat count of 1 in the low bits, the Alt flag, and
    // bit 30 set for an autorepeat because the key was already down.
    const std::intptr_t KeyData = 1 | (Alt ? AltMask : 0) | (Event->isAutoRepeat() ? (1 << 30) : 0);
    // A key with no virtual key sends no key-down, but its characters are still typed.
    if (VK != 0) {
        // The control's own chance first (dialog keys go to the form from here); a taken key
        // types no character.
        if (Send(Alt ? CN_SYSKEYDOWN : CN_KEYDOWN, VK, KeyData) != 0 || !Self) return;
        Send(Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK, KeyData);
        if (!Self) return;
    }
    for (char32_t C : CharactersOf(Event)) {
        if (!Self || FControl == nullptr) return;
        // A non-zero CN_CHAR result swallows that character only; the next one is still offered.
        if (Send(CN_CHAR, static_cast<std::intptr_t>(C), KeyData) != 0) continue;
        if (!Self) return;
        Send(Alt ? WM_SYSCHAR : WM_CHAR, static_cast<std::intptr_t>(C), KeyData);
    }
}

void TWindowWidget::HandleKeyRelease(QKeyEvent* Event) {
    TInputScope Scope(Event->modifiers(), QGuiApplication::mouseButtons());
    const bool Alt = Event->modifiers().testFlag(Qt::AltModifier);
    const Word VK = VirtualKeyFromQt(Event->key(), Event->modifiers());
    if (VK == 0) return;
    // Bits 30 and 31 are set, as Win32 marks a release: the key was down and is going up.
    const std::intptr_t KeyData = 1 | (Alt ? AltMask : 0) | (1 << 30) | (std::intptr_t{1} << 31);
    Send(Alt ? WM_SYSKEYUP : WM_KEYUP, VK, KeyData);
}

void TWindowWidget::HandleMouse(QMouseEvent* Event, QPoint WidgetPos) {
    Qt::MouseButtons Buttons = Event->buttons();
    TInputScope Scope(Event->modifiers(), Buttons);
    std::intptr_t Keys = 0;
    if (Buttons.testFlag(Qt::LeftButton)) Keys |= MK_LBUTTON;
    if (Buttons.testFlag(Qt::RightButton)) Keys |= MK_RBUTTON;
    if (Buttons.testFlag(Qt::MiddleButton)) Keys |= MK_MBUTTON;
    if (Event->modifiers().testFlag(Qt::ShiftModifier)) Keys |= MK_SHIFT;
    if (Event->modifiers().testFlag(Qt::ControlModifier)) Keys |= MK_CONTROL;
    const QRect Client = ClientRectInWidget();
    // The position is relative to the client origin, so points over the frame give negative
    // coordinates.
    const QPoint P = WidgetPos - Client.topLeft();
    const std::intptr_t L = MakeLParam(P.x(), P.y());
    QPointer<TWindowWidget> Self(this);
    Cardinal Msg = WM_MOUSEMOVE;
    const Qt::MouseButton B = Event->button();
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
            Msg = B == Qt::RightButton    ? WM_RBUTTONDOWN
                  : B == Qt::MiddleButton ? WM_MBUTTONDOWN
                                          : WM_LBUTTONDOWN;
            break;
        case QEvent::MouseButtonDblClick:
            Msg = B == Qt::RightButton    ? WM_RBUTTONDBLCLK
                  : B == Qt::MiddleButton ? WM_MBUTTONDBLCLK
                                          : WM_LBUTTONDBLCLK;
            break;
        case QEvent::MouseButtonRelease:
            Msg = B == Qt::RightButton    ? WM_RBUTTONUP
                  : B == Qt::MiddleButton ? WM_MBUTTONUP
                                          : WM_LBUTTONUP;
            break;
        default:
            break;
    }
    // The window is asked for its cursor before a move or press is delivered. The hit test is
    // HTCLIENT inside the client rect and HTBORDER over the frame, and the message that follows
    // travels in the high word.
    if (Event->type() == QEvent::MouseMove || Event->type() == QEvent::MouseButtonPress) {
        // The window under the pointer chooses the cursor first, as the system asks it.
        QPointer<TWindowWidget> SavedCursorWindow = GCursorWindow;
        GCursorWindow = this;
        const int HitTest = Client.contains(WidgetPos) ? HTCLIENT : HTBORDER;
        Send(WM_SETCURSOR, reinterpret_cast<std::intptr_t>(this),
             MakeLParam(HitTest, static_cast<int>(Msg)));
        GCursorWindow = SavedCursorWindow;
        if (!Self) return;
    }
    Send(Msg, Keys, L);
}

// ---- Geometry and painting ------------------------------------------------------------------

void TWindowWidget::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    // The chrome is laid out before the control hears of the new size, so its client rect already
    // matches.
    LayoutChrome();
    if (FControl != nullptr)
        GuardedCall(FControl, [this] { FControl->HandleResizedExternally(width(), height()); });
}

void TWindowWidget::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    // Only top-level windows report moves.
    if (FControl != nullptr && isWindow()) FControl->HandleMovedExternally(x(), y());
}

void TWindowWidget::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    // Qt focus that reaches this window from outside the framework, such as window activation,
    // moves the framework's focus here unless SetFocusWindow itself caused it.
    if (!GSyncingQtFocus && GFocus.data() != this)
        GuardedCall(FControl, [this] { SetFocusWindow(this); });
}

void TWindowWidget::focusOutEvent(QFocusEvent* Event) {
    // The framework's focus changes only when another of its windows takes it.
    QWidget::focusOutEvent(Event);
}

void TWindowWidget::closeEvent(QCloseEvent* Event) {
    // The system's request to close a form's window asks the form, which may refuse it.
    auto* Form = dynamic_cast<TCustomForm*>(FControl);
    if (Form == nullptr) {
        QWidget::closeEvent(Event);
        return;
    }
    // Qt must not close the window itself, because the form's Close decides.
    Event->ignore();
    GuardedCall(Form, [Form] { Form->Close(); });
}

// B is the edge outside the control's own border: 2 for a sunken edge, 1 for a single line. For
// example, a non-client width of 3 with FBorderWidth 1 gives B 2; the 1-pixel ring inset by 2
// takes the control colour. With both scroll bars, the corner square between them is filled.
void TWindowWidget::PaintFrame(TWinControl& Control, QPainter& Painter) {
    const int B = Control.GetBorderWidthNC() - Control.FBorderWidth;
    const QRect R(0, 0, Control.FWidth, Control.FHeight);
    if (Control.FBorderWidth > 0) {
        // The inner border shows the control's colour.
        const QRegion Ring =
            QRegion(R.adjusted(B, B, -B, -B)) -
            QRegion(R.adjusted(B + Control.FBorderWidth, B + Control.FBorderWidth,
                               -B - Control.FBorderWidth, -B - Control.FBorderWidth));
        for (const QRect& Part : Ring)
            Painter.fillRect(Part, ToQColor(ColorToRGB(Control.FColor)));
    }
    if (B == 2) {
        // A sunken edge: shadow and dark shadow above and left, highlight and light below.
        Painter.setPen(ToQColor(ColorToRGB(clBtnShadow)));
        Painter.drawLine(0, 0, R.width() - 2, 0);
        Painter.drawLine(0, 0, 0, R.height() - 2);
        Painter.setPen(ToQColor(ColorToRGB(clBtnHighlight)));
        Painter.drawLine(0, R.height() - 1, R.width() - 1, R.height() - 1);
        Painter.drawLine(R.width() - 1, 0, R.width() - 1, R.height() - 1);
        Painter.setPen(ToQColor(ColorToRGB(cl3DDkShadow)));
        Painter.drawLine(1, 1, R.width() - 3, 1);
        Painter.drawLine(1, 1, 1, R.height() - 3);
        Painter.setPen(ToQColor(ColorToRGB(cl3DLight)));
        Painter.drawLine(1, R.height() - 2, R.width() - 2, R.height() - 2);
        Painter.drawLine(R.width() - 2, 1, R.width() - 2, R.height() - 2);
    } else if (B == 1) {
        Painter.setPen(ToQColor(ColorToRGB(clWindowFrame)));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(0, 0, R.width() - 1, R.height() - 1);
    }
    if ((Control.FWindowStyle & WS_HSCROLL) && (Control.FWindowStyle & WS_VSCROLL)) {
        const TPoint O = Control.GetClientOrigin();
        const TRect C = Control.GetClientRect();
        Painter.fillRect(O.X + C.Right, O.Y + C.Bottom, GetSystemMetrics(SM_CXVSCROLL),
                         GetSystemMetrics(SM_CYHSCROLL), ToQColor(ColorToRGB(clBtnFace)));
    }
}

// The canvas covers only the client area, and erasing comes before painting, so WM_PAINT draws
// over the background.
void TWindowWidget::PaintClientArea(TWinControl& Control, QPainter& Painter) {
    const TRect C = Control.GetClientRect();
    TCanvas DC;
    TCanvasTarget Target;
    Target.Painter = &Painter;
    Target.Bounds = QRect(0, 0, C.Width(), C.Height());
    AttachCanvas(DC, Target);
    Control.Perform(WM_ERASEBKGND, reinterpret_cast<std::intptr_t>(&DC), 0);
    Control.Perform(WM_PAINT, reinterpret_cast<std::intptr_t>(&DC), 0);
    DetachCanvas(DC);
}

void TWindowWidget::paintEvent(QPaintEvent* Event) {
    if (FControl == nullptr) return;
    const QRect C = ClientRectInWidget();
    const QRegion Region = Event->region();
    // With redraw off, nothing is painted, not even the frame.
    if (!FRedraw) return;
    if (IsPaintLocked(this)) {
        // While locked, the client part of the request stays pending, and the unlock flushes it.
        FPending += Region.intersected(C);
        return;
    }
    // Whatever Qt is painting now no longer needs a flush.
    FPending -= Region;
    ++GPaintDepth;
    struct TDepth {
        ~TDepth() { --GPaintDepth; }
    } Depth;
    QPainter Painter(this);
    GuardedCall(FControl, [&] {
        PaintFrame(*FControl, Painter);
        Painter.save();
        // Restored also when the control's painting raised.
        struct TRestore {
            QPainter& P;
            ~TRestore() { P.restore(); }
        } Restore{Painter};
        Painter.translate(C.topLeft());
        // The clip is the requested region within the client area, in the shifted coordinates the
        // control paints in.
        Painter.setClipRegion(Region.intersected(C).translated(-C.topLeft()));
        PaintClientArea(*FControl, Painter);
    });
}

}  // namespace carrelon
