/*
 * Implements TWidgetControl, a control whose client area is filled by an inner Qt widget.
 * CreateWindowHandle asks the subclass for that widget, CreateWnd then copies the control's stored
 * properties into it, and DestroyWnd copies its state back before the base class destroys the
 * window. Font, colour and enabled changes go into the widget's font, palette and enabled flag.
 * Messages the control's own handlers leave reach DefaultHandler, which hands the Qt event being
 * dispatched, or one built from the message, to the widget. As a result, keys and the mouse act in
 * the widget only after the control has seen them, and wheel input goes to DoMouseWheel first.
 */
#include "platform/controls/WidgetControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>
#include <QWidget>

#include "platform/controls/WidgetControlQt.h"
#include "platform/graphics/CanvasQt.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

namespace carrelon {

// Uses clWindow as its own colour instead of the parent's, and takes part in tab order by default.
TWidgetControl::TWidgetControl(TComponent* AOwner) : TWinControl(AOwner) {
    FColor = clWindow;
    FParentColor = false;
    FTabStop = true;
}

// Because this runs in the destructor, the virtual calls made during teardown reach
// TWidgetControl's versions, not a subclass's.
TWidgetControl::~TWidgetControl() {
    Destroying();
    DestroyHandle();
}

// Only the frame is taken off, on both sides, because the widget draws its scroll bars inside this
// rect. For example, width 100 with border 2 gives 96, and width 3 with border 2 clamps to 0
// instead of -1.
TRect TWidgetControl::GetClientRect() const {
    const int B = GetBorderWidthNC();
    return {0, 0, std::max(0, FWidth - 2 * B), std::max(0, FHeight - 2 * B)};
}

bool TWidgetControl::HasInnerWidget() const {
    return FHandle != nullptr && FHandle->Inner() != nullptr;
}

// The base class creates the window widget first, so the subclass has a parent to put its Qt
// widget into.
TWindowWidget* TWidgetControl::CreateWindowHandle(TWindowWidget* ParentWidget) {
    TWindowWidget* W = TWinControl::CreateWindowHandle(ParentWidget);
    CreateInnerWidget(*W);
    return W;
}

// Runs after the base creation, so the inner widget already exists when the stored properties are
// copied into it.
void TWidgetControl::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyToWidget();
}

void TWidgetControl::DestroyWnd() {
    // Guarded because there is nothing to read back when no inner widget was ever set; it must run
    // before the base class destroys the widget.
    if (HasInnerWidget()) SaveFromWidget();
    TWinControl::DestroyWnd();
}

// Does nothing until the widget exists. The control colour goes to both the Base role (text entry
// backgrounds) and the Window role, and the font colour goes to both Text and WindowText, so
// entry-style and label-style widgets alike take them.
void TWidgetControl::ApplyFontAndColor() {
    QWidget* W = InnerWidget<QWidget>();
    if (W == nullptr) return;
    W->setFont(ToQFont(*GetFont()));
    QPalette P = W->palette();
    P.setColor(QPalette::Base, ToQColor(ColorToRGB(FColor)));
    P.setColor(QPalette::Window, ToQColor(ColorToRGB(FColor)));
    P.setColor(QPalette::Text, ToQColor(ColorToRGB(GetFont()->GetColor())));
    P.setColor(QPalette::WindowText, ToQColor(ColorToRGB(GetFont()->GetColor())));
    W->setPalette(P);
}

void TWidgetControl::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    ApplyFontAndColor();
}

void TWidgetControl::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    ApplyFontAndColor();
}

void TWidgetControl::CMEnabledChanged(TMessage& Message) {
    TWinControl::CMEnabledChanged(Message);
    if (QWidget* W = InnerWidget<QWidget>()) W->setEnabled(FEnabled);
}

namespace {
// Ctrl without Alt never types: Ctrl+A reports false even though its text is the control character
// 1. A first code unit below 0x20 or equal to 0x7F is rejected too, so Backspace, with text 8,
// also counts as a key and not a character.
bool TypesCharacter(const QKeyEvent* E) {
    if (E->modifiers().testFlag(Qt::ControlModifier) && !E->modifiers().testFlag(Qt::AltModifier))
        return false;
    const QString T = E->text();
    return !T.isEmpty() && T.at(0).unicode() >= 0x20 && T.at(0).unicode() != 0x7F;
}

bool IsMouseMessage(Cardinal Msg) {
    // The wheel is left out because it arrives through CMMouseWheel, which forwards it itself.
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL;
}
}  // namespace

// Builds a synthetic key press for a character that arrives as WM_CHAR. Characters 8, 9, 13 and 27
// become Backspace, Tab, Return and Escape, and other control characters are dropped. Printable
// ASCII uses the upper-case code as the Qt key, so 'a' becomes Key_A (0x41) with text "a";
// characters from 0x80 up carry key 0 and act through their text alone.
void TWidgetControl::InsertCharacter(char32_t Ch) {
    QWidget* W = InnerWidget<QWidget>();
    if (W == nullptr || FHandle == nullptr) return;
    int Key = 0;
    QString Text = QString::fromUcs4(&Ch, 1);
    switch (Ch) {
        case 8:
            Key = Qt::Key_Backspace;
            break;
        case 9:
            Key = Qt::Key_Tab;
            break;
        case 13:
            Key = Qt::Key_Return;
            break;
        case 27:
            Key = Qt::Key_Escape;
            break;
        default:
            if (Ch < 0x20 || Ch == 0x7F) return;
            if (Ch < 0x80)
                Key = static_cast<int>(QChar(static_cast<char16_t>(Ch)).toUpper().unicode());
            break;
    }
    QKeyEvent E(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    FHandle->ForwardToInner(&E);
}

void TWidgetControl::DefaultHandler(TMessage& Message) {
    if (FHandle == nullptr || !HasInnerWidget()) {
        TWinControl::DefaultHandler(Message);
        return;
    }
    QEvent* Current = FHandle->CurrentEvent();
    auto* Key = dynamic_cast<QKeyEvent*>(Current);
    switch (Message.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Keys that type a character act through WM_CHAR; the others act now.
            if (Key != nullptr && Key->type() == QEvent::KeyPress && TypesCharacter(Key)) return;
            const Word VK = static_cast<Word>(Message.WParam);
            // True when the message still describes the Qt event now being dispatched. In that
            // case the original event, with its modifiers and autorepeat, is forwarded; otherwise
            // the key was posted or generated, and a press is built from the virtual key.
            const bool Same = Key != nullptr && Key->type() == QEvent::KeyPress &&
                              VirtualKeyFromQt(Key->key(), Key->modifiers()) == VK;
            if (Same) {
                // Backspace, Return, Tab and Escape act with their character, unless Ctrl is held.
                const int K = Key->key();
                const bool ByChar =
                    !Key->modifiers().testFlag(Qt::ControlModifier) &&
                    (K == Qt::Key_Backspace || K == Qt::Key_Return || K == Qt::Key_Enter ||
                     K == Qt::Key_Tab || K == Qt::Key_Backtab || K == Qt::Key_Escape);
                // The four keys in ByChar are skipped here because they act when their WM_CHAR
                // reaches InsertCharacter; forwarding them here as well would act twice.
                if (!ByChar) FHandle->ForwardToInner(Key);
                return;
            }
            const int QtKey = QtKeyFromVirtualKey(VK);
            // A generated key with no Qt mapping is dropped, and so is one of the four keys that
            // act through their character.
            if (QtKey == 0 || VK == VK_BACK || VK == VK_RETURN || VK == VK_TAB || VK == VK_ESCAPE)
                return;
            Qt::KeyboardModifiers Mods;
            // A negative GetKeyState value means the key is down, so the synthetic press carries
            // the live Shift and Ctrl.
            if (GetKeyState(VK_SHIFT) < 0) Mods |= Qt::ShiftModifier;
            if (GetKeyState(VK_CONTROL) < 0) Mods |= Qt::ControlModifier;
            QKeyEvent E(QEvent::KeyPress, QtKey, Mods);
            FHandle->ForwardToInner(&E);
            return;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // A release is forwarded only as the original Qt release; a generated WM_KEYUP reaches
            // nothing.
            if (Key != nullptr && Key->type() == QEvent::KeyRelease) FHandle->ForwardToInner(Key);
            return;
        case WM_CHAR:
            // Control characters of Ctrl combinations acted with their key.
            if (Key != nullptr && Key->modifiers().testFlag(Qt::ControlModifier) &&
                !Key->modifiers().testFlag(Qt::AltModifier))
                return;
            InsertCharacter(static_cast<char32_t>(Message.WParam));
            return;
        default:
            break;
    }
    // The mouse is forwarded only while a real Qt mouse event is being dispatched. A mouse message
    // sent some other way falls through to the base handler.
    if (IsMouseMessage(Message.Msg) && Current != nullptr && dynamic_cast<QMouseEvent*>(Current)) {
        FHandle->ForwardToInner(Current);
        return;
    }
    TWinControl::DefaultHandler(Message);
}

void TWidgetControl::CMMouseWheel(TMessage& Message) {
    // The low word of WParam holds the MK_ flags and the high word holds the signed delta, as
    // TWindowWidget packs them for WM_MOUSEWHEEL. The mask drops the sign extension of the low
    // word.
    const TShiftState Shift = KeysToShiftState(LoWordSigned(Message.WParam) & 0xFFFF);
    // Result 1 marks the wheel as used by the control, and the widget then never sees it.
    if (DoMouseWheel(Shift, HiWordSigned(Message.WParam), PointFromLParam(Message.LParam))) {
        Message.Result = 1;
        return;
    }
    // Forwarded only if the event being dispatched really is a Qt wheel event, since a sent wheel
    // message has nothing to hand on.
    if (FHandle != nullptr && dynamic_cast<QWheelEvent*>(FHandle->CurrentEvent()) != nullptr)
        FHandle->ForwardToInner(FHandle->CurrentEvent());
}

}  // namespace carrelon
