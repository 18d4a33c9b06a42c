/*
 * Forms, the application object and the screen object work together to track which top-level form
 * and which control inside it hold the focus, to run hint tooltips and to show message boxes. Each
 * form adds itself to the process-wide Screen() when it is built and removes itself when it is
 * destroyed. Activate deactivates the screen's previous active form before taking its place.
 * SetFocusedControl walks the parent chain, sending CM_EXIT to the controls being left and
 * CM_ENTER to those being entered. TApplication drives hints from mouse messages with a pause
 * timer that shows the hint and a hide timer that removes it. MessageDlg uses a replaceable
 * handler, otherwise a QMessageBox, or standard error when no display can answer.
 */
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QToolTip>
#include <algorithm>
#include <iostream>

#include "platform/controls/WinUser.h"
#include "platform/controls/WindowWidgetQt.h"
#include "platform/graphics/Colors.h"

namespace carrelon {

// ---- TCustomForm ----------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // A form starts hidden at 320 by 240 with its own color and font. It joins the Screen() list
    // at once, so it is counted before it is ever shown.
    FVisible = false;
    FColor = clBtnFace;
    FParentColor = false;
    FParentFont = false;
    FWidth = 320;
    FHeight = 240;
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // The focus pointers are dropped and the form is deactivated before it leaves the screen list.
    // RemoveForm also clears the screen's active form and active control when they belong to this
    // form.
    Destroying();
    FActiveControl = nullptr;
    FFocusedControl = nullptr;
    if (FActive) Deactivate();
    Screen()->RemoveForm(this);
}

TWindowWidget* TCustomForm::CreateWindowHandle(TWindowWidget* ParentWidget) {
    // The new window takes the current caption; later caption changes reach it through SetText.
    auto* W = new TWindowWidget(this, ParentWidget);
    W->setWindowTitle(QString::fromStdString(GetText()));
    return W;
}

void TCustomForm::SetText(const AnsiString& Value) {
    TWinControl::SetText(Value);
    // Only an allocated window is retitled; until then CreateWindowHandle picks the text up.
    if (HandleAllocated()) FHandle->setWindowTitle(QString::fromStdString(Value));
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    // A freed control that was active or focused is forgotten, so neither pointer is left
    // dangling.
    if (Operation == opRemove) {
        if (AComponent == FActiveControl) FActiveControl = nullptr;
        if (AComponent == FFocusedControl) FFocusedControl = nullptr;
    }
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) {
        // Already active but the window focus is elsewhere (the form itself): give it back.
        if (Control != nullptr && FActive && Control->HandleAllocated() &&
            GetFocus() != Control->GetHandle())
            SetWindowFocus();
        return;
    }
    // While the form loads, a child may become active even if it cannot focus yet. Otherwise it
    // must be able to. The form itself, or a control on another form, is rejected with
    // EInvalidOperation.
    const bool Loading = GetComponentState().Contains(csLoading);
    if (Control != nullptr &&
        !(Control != this && GetParentForm(Control) == this && (Loading || Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    // The window focus moves only on an active form that has finished loading. Until then the
    // choice is just remembered, and Activate applies it later through SetWindowFocus.
    if (!Loading && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    const bool WasActive = FActive;
    SetActiveControl(Control);
    // An inactive form records the control first and then activates itself, and Activate hands the
    // window focus to that control.
    if (!WasActive) SetFocus();
}

void TCustomForm::SetFocus() {
    // An inactive form activates instead of taking the focus, and throws if it is hidden or
    // disabled; only an active form uses the inherited focus.
    if (!FActive) {
        if (!(FVisible && FEnabled))
            throw EInvalidOperation("Cannot focus a disabled or invisible window");
        Activate();
        return;
    }
    TWinControl::SetFocus();
}

bool TCustomForm::CanFocus() const {
    return FVisible && FEnabled;
}

void TCustomForm::SetWindowFocus() {
    // The focus goes to the active control's handle, else to the form's; with neither allocated
    // nothing happens.
    HWND H = FActiveControl != nullptr ? FActiveControl->GetHandle() : GetHandle();
    if (H == nullptr) return;
    WindowsSetFocus(H);
}

namespace {
// Bumped by each SetFocusedControl call. SendFocusMessage compares it around one message to detect
// that the handler began another focus change.
int GFocusCount = 0;

// Sends a focus message; false when its handler changed the focus (a new focus change began).
bool SendFocusMessage(TWinControl* Control, Cardinal Msg) {
    const int Count = GFocusCount;
    Control->Perform(Msg, 0, 0);
    return GFocusCount == Count;
}
}  // namespace

// Returns false when the change was cut short: the control is already focusing (a nested call for
// it), or an exit or enter handler started another change.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    ++GFocusCount;
    // The active control changes before the old control hears that it lost the focus.
    FActiveControl = Control != this ? Control : nullptr;
    Screen()->FActiveControl = Control;
    Screen()->FActiveCustomForm = this;
    // The csFocusing flag stops reentry. A second call for the same control still updates the
    // active pointers and then returns false.
    if (Control->GetControlState().Contains(csFocusing)) return false;
    Control->FControlState.Include(csFocusing);
    // The guard's destructor clears the flag on every exit, including early false returns and
    // exceptions thrown by handlers.
    struct TClearFocusing {
        TWinControl* C;
        ~TClearFocusing() { C->FControlState.Exclude(csFocusing); }
    } Clear{Control};
    // A form with no focused control starts the walk from itself.
    if (FFocusedControl == nullptr) FFocusedControl = this;
    if (FFocusedControl != Control) {
        // Climb: each focused control that does not contain the target hears CM_EXIT and gives the
        // focus to its parent, until a common ancestor is reached.
        while (FFocusedControl != nullptr && !FFocusedControl->ContainsControl(Control)) {
            if (!SendFocusMessage(FFocusedControl, CM_EXIT)) return false;
            FFocusedControl = FFocusedControl->GetParent();
        }
        // Descent: each step picks the child of the current focused control on the path to the
        // target. For form, panel, edit: the panel gets CM_ENTER, then the edit, each after
        // FFocusedControl is set to it.
        while (FFocusedControl != Control) {
            TWinControl* Temp = Control;
            while (Temp->GetParent() != FFocusedControl)
                Temp = Temp->GetParent();
            FFocusedControl = Temp;
            if (!SendFocusMessage(Temp, CM_ENTER)) return false;
        }
        // The form hears of the completed change, with the new control in LParam, only when the
        // focus actually moved.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(Control));
    }
    return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    if (Control == nullptr) return;
    // With Removing set, FFocusedControl moves up to Control's parent, so the control being
    // removed receives no CM_EXIT.
    if (Removing) {
        // A control going away hears nothing more: the window focus is dropped silently.
        HWND F = GetFocus();
        if (F != nullptr && Control->ContainsControl(FindControl(F))) ForgetFocusWindow();
        if (Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->GetParent();
    }
    // If the active control is Control or lies inside it, the form has no active control
    // afterwards and, when it can, focuses itself.
    if (Control->ContainsControl(FActiveControl)) {
        FActiveControl = nullptr;
        if (FActive && !GetComponentState().Contains(csDestroying) && HandleAllocated())
            SetWindowFocus();
    }
    if (Screen()->FActiveControl != nullptr && Control->ContainsControl(Screen()->FActiveControl))
        Screen()->FActiveControl = nullptr;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    // Only an active form with an active control forwards CM_CANCELMODE, with the sender in
    // LParam.
    if (FActive && FActiveControl != nullptr)
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(Sender));
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    // A copy runs: the handler may put another one in its place.
    if (const TCloseQueryEvent Handler = OnCloseQuery) Handler(this, CanClose);
    // Without a handler the form may always close.
    return CanClose;
}

void TCustomForm::Close() {
    // FClosing blocks a nested Close started from a handler. The guard resets it on every exit,
    // including refusals and exceptions.
    if (FClosing) return;
    FClosing = true;
    struct TReset {
        bool& F;
        ~TReset() { F = false; }
    } Reset{FClosing};
    // Controls in a mode (an open editor) hear of the close first and may refuse it.
    SendCancelMode(this);
    if (!CloseQuery()) return;
    // Action defaults to caHide and OnClose may change it. caNone cancels the close. caHide and
    // caMinimize both just hide. caFree hides and posts CM_RELEASE, so WndProc deletes the form
    // later, after the current handlers have returned.
    TCloseAction Action = caHide;
    if (OnClose) OnClose(this, Action);
    if (Action == caNone) return;
    if (Action == caHide || Action == caMinimize) {
        Hide();
    } else if (Action == caFree) {
        Hide();
        PostMessageA(GetHandle(), CM_RELEASE, 0, 0);
    }
}

void TCustomForm::Show() {
    // OnShow runs before the form becomes visible, and only on a change from hidden to shown;
    // activation happens on every call.
    if (!FVisible) {
        if (OnShow) OnShow(this);
        SetVisible(true);
    }
    Activate();
}

void TCustomForm::Hide() {
    if (!FVisible) return;
    // The form is deactivated before it is hidden, and OnHide runs last.
    Deactivate();
    SetVisible(false);
    if (OnHide) OnHide(this);
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
    // A form becoming visible gets its window first, so the inherited handling has one to show.
    if (FVisible) HandleNeeded();
    TWinControl::CMVisibleChanged(Message);
}

void TCustomForm::Activate() {
    // An already active form only reapplies the window focus.
    if (FActive) {
        SetWindowFocus();
        return;
    }
    TCustomForm* Previous = Screen()->FActiveCustomForm;
    // Screen() holds one active form at a time. The previous one is deactivated, with its
    // OnDeactivate, before this one takes over.
    if (Previous != nullptr && Previous != this) Previous->Deactivate();
    FActive = true;
    Screen()->FActiveCustomForm = this;
    if (HandleAllocated()) {
        FHandle->activateWindow();
        QApplication::setActiveWindow(FHandle);
    }
    if (OnActivate) OnActivate(this);
    // OnActivate may deactivate the form again, so the focus is set only if the form is still
    // active.
    if (FActive) SetWindowFocus();
}

void TCustomForm::Deactivate() {
    if (!FActive) return;
    FActive = false;
    if (Screen()->FActiveCustomForm == this) Screen()->FActiveCustomForm = nullptr;
    // OnDeactivate is skipped while the form is being destroyed.
    if (OnDeactivate && !GetComponentState().Contains(csDestroying)) OnDeactivate(this);
}

void TCustomForm::WMSetFocus(TMessage& Message) {
    TWinControl::WMSetFocus(Message);
}

void TCustomForm::CMDialogKey(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    switch (Key) {
        case VK_TAB:
            // Tab without Ctrl moves through the form's tab order, backwards with Shift, and marks
            // the key handled with Result 1. Ctrl+Tab falls through to the inherited handling.
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Arrow keys move among the active control's siblings in its parent: right and down go
            // forward, left and up go back.
            if (FActiveControl != nullptr && FActiveControl->GetParent() != nullptr) {
                FActiveControl->GetParent()->SelectNext(FActiveControl,
                                                        Key == VK_RIGHT || Key == VK_DOWN, false);
                Message.Result = 1;
                return;
            }
            break;
        default:
            break;
    }
    TWinControl::CMDialogKey(Message);
}

void TCustomForm::WndProc(TMessage& Message) {
    if (Message.Msg == CM_RELEASE) {
        // CM_RELEASE, posted by Close with caFree, deletes the form; nothing may touch the object
        // after the delete, hence the immediate return.
        delete this;
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- TApplication ---------------------------------------------------------------------------

namespace {
// Hint pauses are plain ints; one below zero means no pause.
Cardinal PauseOf(int Milliseconds) {
    return static_cast<Cardinal>(std::max(Milliseconds, 0));
}
}  // namespace

struct TApplication::TPrivate {
    // The timers call back into the application through GuardedCall. The pause timer shows the
    // hint and the hide timer removes it.
    explicit TPrivate(TApplication* App)
        : PauseTimer([App] { GuardedCall(App, [App] { App->HintTimerExpired(); }); }),
          HideTimer([App] { GuardedCall(App, [App] { App->HideHint(); }); }) {}
    TPlatformTimer PauseTimer;
    TPlatformTimer HideTimer;
    TWindowWidget* Handle = nullptr;
};

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), D(std::make_unique<TPrivate>(this)), FHintColor(clInfoBk) {}

TApplication::~TApplication() = default;

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // When the hinted control is freed, the hint, its pause timer and the stored info are all
    // cleared, so no timer reaches a dead control. The FreeNotification calls in HintMouseMessage
    // and ActivateHint are what make this call arrive.
    if (Operation == opRemove && AComponent == FHintControl) {
        HideHint();
        D->PauseTimer.Stop();
        FHintControl = nullptr;
        FHintInfo = THintInfo();
    }
}

void TApplication::ProcessMessages() {
    // Called from inside a paint (a handler of what is being drawn), the queue waits for the
    // paint to end: a nested paint of the same window would end the one in progress.
    if (PaintInProgress()) return;
    // Posted messages may post more (a deferred paint posts its update); a few passes settle.
    for (int Pass = 0; Pass < 3; ++Pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
    // EAbort is silent. An OnException handler replaces the default error box entirely.
    if (dynamic_cast<const EAbort*>(&E) != nullptr) return;
    if (OnException) {
        OnException(Sender, E);
        return;
    }
    MessageDlg(E.what(), mtError, {mbOK}, 0);
}

HWND TApplication::GetHandle() {
    // The application has no window of its own: the handle is always null.
    return nullptr;
}

void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    // Turning hints off cancels any pending or shown hint.
    if (!Value) CancelHint();
}

void TApplication::HideHint() {
    if (FHintShowing) {
        FHintShowing = false;
        // The tooltip is hidden only when a Qt application exists; the hide timer stops either
        // way.
        if (QCoreApplication::instance() != nullptr) QToolTip::hideText();
    }
    D->HideTimer.Stop();
}

// Unlike HideHint, this also forgets the control: its free notification is removed and the stored
// info reset, so the next mouse message starts from scratch.
void TApplication::CancelHint() {
    HideHint();
    D->PauseTimer.Stop();
    if (FHintControl != nullptr) FHintControl->RemoveFreeNotification(this);
    FHintControl = nullptr;
    FHintInfo = THintInfo();
}

namespace {
// The control's hint, else the nearest parent's.
AnsiString HintOf(const TControl* C) {
    for (; C != nullptr; C = C->GetParent())
        if (!C->GetHint().empty()) return C->GetHint();
    return "";
}

bool ShowsHint(const TControl* C) {
    return C != nullptr && C->GetShowHint();
}
}  // namespace

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (!FShowHint || QCoreApplication::instance() == nullptr) return;
    const TPoint P = PointFromLParam(Message.LParam);
    // A control with ShowHint off counts as no target, so moving onto it hides the hint, just as
    // leaving every control does.
    TControl* Target = ShowsHint(Control) ? Control : nullptr;
    // A new target hides the hint and restarts the pause. If a hint was showing, the short pause
    // is used, so with FHintPause 500 and FHintShortPause 50 the next hint appears after 50 ms.
    if (Target != FHintControl) {
        const bool WasShowing = FHintShowing;
        HideHint();
        if (FHintControl != nullptr) FHintControl->RemoveFreeNotification(this);
        FHintControl = Target;
        if (Target != nullptr) Target->FreeNotification(this);
        if (Target != nullptr)
            D->PauseTimer.Start(PauseOf(WasShowing ? FHintShortPause : FHintPause), false);
        else
            D->PauseTimer.Stop();
        FHintInfo.CursorPos = P;
        return;
    }
    FHintInfo.CursorPos = P;
    if (FHintShowing && !FHintInfo.CursorRect.Contains(P)) {
        // Leaving the hint's rectangle starts over, as a new control would.
        HideHint();
        D->PauseTimer.Start(PauseOf(FHintShortPause), false);
    } else if (!FHintShowing && Target != nullptr && !D->PauseTimer.Active()) {
        D->PauseTimer.Start(PauseOf(FHintPause), false);
    }
}

void TApplication::HintTimerExpired() {
    if (FHintControl == nullptr) return;
    // The hint appears at the last cursor position that HintMouseMessage recorded.
    ShowHintFor(FHintControl, FHintInfo.CursorPos);
}

void TApplication::ActivateHint(TPoint CursorPos) {
    QWidget* W = QApplication::widgetAt(QPoint(CursorPos.X, CursorPos.Y));
    TWinControl* Control = nullptr;
    // The widget at the screen point is climbed to the nearest TWindowWidget to find its framework
    // control.
    for (; W != nullptr && Control == nullptr; W = W->parentWidget())
        if (auto* TW = dynamic_cast<TWindowWidget*>(W)) Control = TW->Control();
    TControl* Target = FHintControl;
    if (Control != nullptr) {
        const TPoint Local = Control->ScreenToClient(CursorPos);
        TControl* Child = Control->ControlAtPos(Local);
        // A non-windowed child at that point takes the hint; a windowed child or no child leaves
        // it with the windowed control.
        Target = Child != nullptr && dynamic_cast<TWinControl*>(Child) == nullptr ? Child : Control;
    }
    // With no control found and no current hint control, nothing is shown.
    if (Target == nullptr) return;
    if (Target != FHintControl) {
        if (FHintControl != nullptr) FHintControl->RemoveFreeNotification(this);
        FHintControl = Target;
        Target->FreeNotification(this);
    }
    ShowHintFor(Target, Target->ScreenToClient(CursorPos));
}

void TApplication::ShowHintFor(TControl* Control, TPoint CursorPos) {
    if (!ShowsHint(Control)) return;
    THintInfo Info;
    Info.HintControl = Control;
    Info.CursorPos = CursorPos;
    const TPoint Screen = Control->ClientToScreen(CursorPos);
    // The hint sits 16 pixels below the cursor in screen coordinates, may be as wide as the screen
    // and stays for the hide pause. Its text is the control's or the nearest parent's.
    Info.HintPos = {Screen.X, Screen.Y + 16};
    Info.HintMaxWidth = carrelon::Screen()->GetWidth();
    Info.HintColor = FHintColor;
    Info.CursorRect = Control->GetClientRect();
    Info.ReshowTimeout = 0;
    Info.HideTimeout = FHintHidePause;
    Info.HintStr = HintOf(Control);
    // Through CM_HINTSHOW the control may change Info or refuse the hint; a nonzero result
    // refuses.
    const bool CanShow =
        Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<std::intptr_t>(&Info)) == 0;
    // The info is stored before the check, so FHintInfo always reflects the last attempt,
    // including the CursorRect that HintMouseMessage tests.
    FHintInfo = Info;
    if (!CanShow || Info.HintStr.empty()) {
        HideHint();
        return;
    }
    FHintShowing = true;
    QWidget* W = nullptr;
    // The tooltip is tied to a widget only for a windowed control whose handle exists.
    if (auto* WC = dynamic_cast<TWinControl*>(Control); WC != nullptr && WC->HandleAllocated())
        W = WC->GetHandle();
    QToolTip::showText(QPoint(Info.HintPos.X, Info.HintPos.Y), QString::fromStdString(Info.HintStr),
                       W);
    // A hide pause of zero or less leaves the hint up until the mouse moves out of its rectangle
    // or to another control.
    if (Info.HideTimeout > 0) D->HideTimer.Start(PauseOf(Info.HideTimeout), false);
}

// ---- TScreen --------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::GetForms(int Index) const {
    // Throws EComponentError for an index outside 0..GetFormCount()-1.
    if (Index < 0 || Index >= GetFormCount())
        throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
    return FForms[static_cast<size_t>(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
    // There is no duplicate check; each form's constructor adds it once.
    FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    // Removes every occurrence of the form and clears the active form and control if they belonged
    // to it.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FActiveCustomForm == Form) FActiveCustomForm = nullptr;
    if (FActiveControl != nullptr && Form->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
}

void TScreen::ControlDestroyed(TWinControl* Control) {
    if (FActiveControl == Control) FActiveControl = nullptr;
}

void TScreen::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    // crDefault means no override. Moving from one override to another restores the old one before
    // pushing the new one, so this code keeps at most one entry on Qt's override stack.
    const bool HadOverride = FCursor != crDefault;
    FCursor = Value;
    if (QCoreApplication::instance() == nullptr) return;
    if (HadOverride) QApplication::restoreOverrideCursor();
    if (Value != crDefault) {
        carrelon::SetCursor(Value);
        // The override starts as an arrow. It is then changed to the cursor of CursorWindow()'s
        // widget, or stays an arrow when there is none.
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        QWidget* W = CursorWindow();
        QApplication::changeOverrideCursor(W != nullptr ? W->cursor() : QCursor(Qt::ArrowCursor));
    }
}

int TScreen::GetWidth() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::GetHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

std::vector<AnsiString> TScreen::GetFonts() const {
    std::vector<AnsiString> Result;
    // Without a Qt application the list is empty; otherwise the family names are returned sorted
    // by byte value.
    if (QCoreApplication::instance() == nullptr) return Result;
    for (const QString& F : QFontDatabase::families())
        Result.push_back(F.toStdString());
    std::sort(Result.begin(), Result.end());
    return Result;
}

TApplication* Application() {
    // Both singletons are function-local statics created on first use. Forms reach the screen
    // through Screen() in their constructors and destructors.
    static TApplication Instance(nullptr);
    return &Instance;
}

TScreen* Screen() {
    static TScreen Instance(nullptr);
    return &Instance;
}

// ---- Message boxes --------------------------------------------------------------------------

namespace {
TMessageDlgHandler& DlgHandler() {
    // Empty until SetMessageDlgHandler installs one.
    static TMessageDlgHandler Handler;
    return Handler;
}

TModalResult DefaultButtonResult(TMsgDlgButtons Buttons) {
    // The answer when no one can press a button is the first of OK, Yes, Retry, Cancel, No, Abort
    // and Ignore that is present, else mrOk. For example, {mbYes, mbNo} gives mrYes.
    if (Buttons.Contains(mbOK)) return mrOk;
    if (Buttons.Contains(mbYes)) return mrYes;
    if (Buttons.Contains(mbRetry)) return mrRetry;
    if (Buttons.Contains(mbCancel)) return mrCancel;
    if (Buttons.Contains(mbNo)) return mrNo;
    if (Buttons.Contains(mbAbort)) return mrAbort;
    if (Buttons.Contains(mbIgnore)) return mrIgnore;
    return mrOk;
}

TModalResult ShowDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    const QString Platform = QGuiApplication::platformName();
    if (QCoreApplication::instance() == nullptr || Platform == "offscreen" ||
        Platform == "minimal") {
        // No one can answer: report and take the default button.
        std::cerr << Msg << std::endl;
        return DefaultButtonResult(Buttons);
    }
    QMessageBox Box;
    Box.setText(QString::fromStdString(Msg));
    switch (DlgType) {
        case mtWarning:
            Box.setIcon(QMessageBox::Warning);
            break;
        case mtError:
            Box.setIcon(QMessageBox::Critical);
            break;
        case mtInformation:
            Box.setIcon(QMessageBox::Information);
            break;
        case mtConfirmation:
            Box.setIcon(QMessageBox::Question);
            break;
        default:
            break;
    }
    struct TMap {
        TMsgDlgBtn Btn;
        QMessageBox::StandardButton Qt;
        TModalResult Result;
    };
    // The table maps both ways: dialog buttons to Qt standard buttons, and the pressed button back
    // to a modal result. Help gives mrNone.
    static const TMap Map[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbHelp, QMessageBox::Help, mrNone},
    };
    QMessageBox::StandardButtons Std;
    for (const TMap& M : Map)
        if (Buttons.Contains(M.Btn)) Std |= M.Qt;
    // An empty button set still gets OK, so the box can be closed.
    if (Std == QMessageBox::NoButton) Std = QMessageBox::Ok;
    Box.setStandardButtons(Std);
    const int Pressed = Box.exec();
    for (const TMap& M : Map)
        if (Pressed == M.Qt) return M.Result;
    // Any result not in the table counts as mrCancel.
    return mrCancel;
}
}  // namespace

// The last argument is not used.
TModalResult MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    if (DlgHandler()) return DlgHandler()(Msg, DlgType, Buttons);
    return ShowDialog(Msg, DlgType, Buttons);
}

void ShowMessage(const AnsiString& Msg) {
    // A plain message: no icon type and only an OK button.
    MessageDlg(Msg, mtCustom, {mbOK}, 0);
}

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler Handler) {
    // The previous handler is returned so the caller can restore it. Installing an empty handler
    // sends dialogs to ShowDialog again.
    TMessageDlgHandler Old = std::move(DlgHandler());
    DlgHandler() = std::move(Handler);
    return Old;
}

}  // namespace carrelon
