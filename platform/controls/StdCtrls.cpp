/*
 * Standard controls here (edit, memo, masked edit, combo box, list box, group box, radio group,
 * panel and buttons) mostly wrap a Qt widget that CreateInnerWidget builds. While no widget
 * exists, a widget-backed control keeps its state in fields such as FSavedText, FItemIndex and
 * FState. ApplyToWidget pushes those fields into a new widget, SaveFromWidget pulls them back, and
 * getters read the live widget whenever there is one. Programmatic updates set FSyncing or
 * FSettingText, or block signals, so the Qt signal handlers can tell them from user edits or stay
 * silent. The single-line edit reports selection positions in code points rather than UTF-16
 * units, and the memo converts positions through the textpos helpers.
 */
#include "platform/controls/StdCtrls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/controls/TextPositionsQt.h"
#include "platform/controls/WidgetControlQt.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

namespace carrelon {

namespace {

// Counts the code points in the first Units UTF-16 units. For "a😀b" with Units 3, left(3) holds
// "a" plus the surrogate pair, so the result is 2.
int CodePointsBefore(const QString& S, int Units) {
    return static_cast<int>(S.left(Units).toUcs4().size());
}

// The inverse of CodePointsBefore. A high surrogate with a following unit advances by 2, and the
// walk stops at the end of the string, so a too-large count gives S.size(). For "a😀b" with
// CodePoints 2, the result is 1 + 2 = 3.
int UnitsBefore(const QString& S, int CodePoints) {
    int Units = 0;
    for (int i = 0; i < CodePoints && Units < S.size(); ++i)
        Units += S.at(Units).isHighSurrogate() && Units + 1 < S.size() ? 2 : 1;
    return Units;
}

// The line an edit types into: the widget itself, or the line inside a spin box.
QLineEdit* LineOf(QWidget* W) {
    if (auto* E = qobject_cast<QLineEdit*>(W)) return E;
    // For a spin box, the first QLineEdit child is used. Any other widget, or a null one, gives
    // nullptr, and every caller then does nothing or falls back to saved fields.
    if (qobject_cast<QAbstractSpinBox*>(W) != nullptr) return W->findChild<QLineEdit*>();
    return nullptr;
}

}  // namespace

// ---- TCustomEdit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWidgetControl(AOwner) {
    // Default size of a new edit, in pixels.
    FWidth = 121;
    FHeight = 21;
    SetWindowExStyle(WS_EX_CLIENTEDGE);
    SetWindowStyle(GetWindowStyle() | ES_AUTOHSCROLL);
}

TCustomEdit::~TCustomEdit() {
    Destroying();
    DestroyHandle();
}

void TCustomEdit::CreateInnerWidget(TWindowWidget& Window) {
    auto* E = new QLineEdit();
    E->setFrame(false);
    E->setContextMenuPolicy(Qt::NoContextMenu);
    // textChanged fires for user typing and for SetText alike. FSettingText is true only during
    // SetText, so programmatic text leaves FModified false, while Change runs in both cases.
    QObject::connect(E, &QLineEdit::textChanged, [this](const QString&) {
        GuardedCall(this, [&] {
            FModified = !FSettingText;
            Change();
        });
    });
    Window.SetInner(E);
}

void TCustomEdit::ApplyToWidget() {
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E == nullptr) return;
    // Blocks signals so that restoring saved state neither calls Change nor touches FModified.
    const QSignalBlocker Block(E);
    // A FMaxLength of 0 means no limit set by the control, and the widget gets 32767 instead.
    E->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    E->setReadOnly(FReadOnly);
    E->setText(QString::fromStdString(FSavedText));
    ApplyFontAndColor();
}

void TCustomEdit::SaveFromWidget() {
    // Keeps the text so it survives while the widget is gone, and so ApplyToWidget can restore it
    // later.
    if (auto* E = LineOf(InnerWidget<QWidget>())) FSavedText = E->text().toStdString();
}

AnsiString TCustomEdit::GetText() const {
    if (auto* E = LineOf(InnerWidget<QWidget>())) return E->text().toStdString();
    return FSavedText;
}

void TCustomEdit::SetText(const AnsiString& Value) {
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E == nullptr) {
        // An unchanged value returns without calling Change.
        if (FSavedText == Value) return;
        FSavedText = Value;
        // No widget means no textChanged signal, so Change is called directly.
        Change();
        return;
    }
    // Setting the same text returns early, so no signal fires and FModified is not reset.
    if (E->text().toStdString() == Value) return;
    FSettingText = true;
    // Change runs from the textChanged handler inside this call, while FSettingText is still true.
    E->setText(QString::fromStdString(Value));
    FSettingText = false;
}

int TCustomEdit::GetSelStart() const {
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E == nullptr) return 0;
    // With a selection, the start of the selection counts, otherwise the cursor. The UTF-16 index
    // is then turned into code points.
    const int Units = E->hasSelectedText() ? E->selectionStart() : E->cursorPosition();
    return CodePointsBefore(E->text(), Units);
}

void TCustomEdit::SetSelStart(int Value) {
    // HandleNeeded comes first so that a call made before the widget exists can still reach it.
    HandleNeeded();
    if (auto* E = LineOf(InnerWidget<QWidget>()))
        E->setCursorPosition(UnitsBefore(E->text(), std::max(0, Value)));
}

int TCustomEdit::GetSelLength() const {
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E == nullptr || !E->hasSelectedText()) return 0;
    // The length is counted in code points, so a surrogate pair counts as 1.
    return static_cast<int>(E->selectedText().toUcs4().size());
}

void TCustomEdit::SetSelLength(int Value) {
    HandleNeeded();
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E == nullptr) return;
    // The selection is anchored at the current SelStart. For "a😀b" with start 1 and Value 1,
    // StartUnits is 1 and EndUnits is 3, so setSelection(1, 2) selects the emoji. A negative Value
    // gives an empty selection.
    const int Start = GetSelStart();
    const int StartUnits = UnitsBefore(E->text(), Start);
    const int EndUnits = UnitsBefore(E->text(), Start + std::max(0, Value));
    E->setSelection(StartUnits, EndUnits - StartUnits);
}

AnsiString TCustomEdit::GetSelText() const {
    auto* E = LineOf(InnerWidget<QWidget>());
    return E != nullptr ? E->selectedText().toStdString() : AnsiString();
}

void TCustomEdit::SelectAll() {
    HandleNeeded();
    if (auto* E = LineOf(InnerWidget<QWidget>())) E->selectAll();
}

void TCustomEdit::ClearSelection() {
    // Deletes the selection unless the control is read-only.
    if (auto* E = LineOf(InnerWidget<QWidget>()); E != nullptr && !FReadOnly) E->del();
}

void TCustomEdit::SetMaxLength(int Value) {
    // Negative values are stored as 0, which the widget then treats as 32767.
    FMaxLength = std::max(0, Value);
    if (auto* E = LineOf(InnerWidget<QWidget>()))
        E->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (auto* E = LineOf(InnerWidget<QWidget>())) E->setReadOnly(Value);
}

void TCustomEdit::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
}

void TCustomEdit::DefaultHandler(TMessage& Message) {
    auto* E = LineOf(InnerWidget<QWidget>());
    if (E != nullptr) {
        switch (Message.Msg) {
            // Clipboard and undo messages go to the line edit's own actions when it exists. Every
            // other message, or any message with no widget, falls through to the base handler.
            case WM_CUT:
                E->cut();
                return;
            case WM_COPY:
                E->copy();
                return;
            case WM_PASTE:
                E->paste();
                return;
            case WM_CLEAR:
                E->del();
                return;
            case WM_UNDO:
            case EM_UNDO:
                E->undo();
                return;
            default:
                break;
        }
    }
    TWidgetControl::DefaultHandler(Message);
}

void TCustomEdit::Change() {
    // Changed runs before the user's OnChange handler.
    Changed();
    if (OnChange) OnChange(this);
}

// ---- TCustomMemo ----------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    FWidth = 185;
    FHeight = 89;
    // Drops horizontal auto-scroll and adds multi-line and return-key handling to the style bits
    // set by the base constructor.
    SetWindowStyle((GetWindowStyle() & ~ES_AUTOHSCROLL) | ES_MULTILINE | ES_WANTRETURN);
}

void TCustomMemo::CreateInnerWidget(TWindowWidget& Window) {
    auto* E = new QPlainTextEdit();
    E->setFrameStyle(QFrame::NoFrame);
    E->setContextMenuPolicy(Qt::NoContextMenu);
    // Follows the same pattern as the single-line edit: FModified stays false for text set through
    // SetText.
    QObject::connect(E, &QPlainTextEdit::textChanged, [this] {
        GuardedCall(this, [&] {
            FModified = !FSettingText;
            Change();
        });
    });
    Window.SetInner(E);
}

void TCustomMemo::ApplyToWidget() {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return;
    const QSignalBlocker Block(E);
    E->setReadOnly(FReadOnly);
    E->setPlainText(textpos::ToDocumentText(FSavedText));
    ApplyFontAndColor();
}

void TCustomMemo::SaveFromWidget() {
    // GetText is used here so that the saved text is in the same form that SetText and GetText
    // compare against.
    FSavedText = GetText();
}

AnsiString TCustomMemo::GetText() const {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return FSavedText;
    // The text is rebuilt from the document's raw characters through the textpos helpers, not
    // taken from toPlainText.
    return textpos::FromU32(textpos::WithCrLf(textpos::RawText(E->document())));
}

void TCustomMemo::SetText(const AnsiString& Value) {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) {
        // With no widget, the base version stores the text and calls Change.
        TCustomEdit::SetText(Value);
        return;
    }
    // The comparison uses GetText, so Value is matched in the converted form rather than the
    // document's own form.
    if (GetText() == Value) return;
    FSettingText = true;
    E->setPlainText(textpos::ToDocumentText(Value));
    FSettingText = false;
}

int TCustomMemo::GetSelStart() const {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return 0;
    // The Qt document position is converted into the control's position scale.
    return textpos::QtToOurs(textpos::RawText(E->document()), E->textCursor().selectionStart());
}

void TCustomMemo::SetSelStart(int Value) {
    HandleNeeded();
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return;
    const std::u32string Raw = textpos::RawText(E->document());
    QTextCursor C = E->textCursor();
    // The value is clamped to the range 0 to OurLength first, then mapped to a document position.
    // Because there is no KeepAnchor, this collapses any selection.
    C.setPosition(textpos::OursToQt(Raw, std::clamp(Value, 0, textpos::OurLength(Raw))));
    E->setTextCursor(C);
}

int TCustomMemo::GetSelLength() const {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return 0;
    const QTextCursor C = E->textCursor();
    const std::u32string Raw = textpos::RawText(E->document());
    return textpos::QtToOurs(Raw, C.selectionEnd()) - textpos::QtToOurs(Raw, C.selectionStart());
}

void TCustomMemo::SetSelLength(int Value) {
    HandleNeeded();
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return;
    const std::u32string Raw = textpos::RawText(E->document());
    QTextCursor C = E->textCursor();
    // The new selection keeps the current selection start. Its end is clamped to the text length,
    // and a negative Value gives an empty selection.
    const int Start = textpos::QtToOurs(Raw, C.selectionStart());
    const int End = std::clamp(Start + std::max(0, Value), 0, textpos::OurLength(Raw));
    // Moving without KeepAnchor resets the anchor to the start first. Without this, an anchor at
    // the old selection end would stay in place.
    C.setPosition(C.selectionStart());
    C.setPosition(textpos::OursToQt(Raw, End), QTextCursor::KeepAnchor);
    E->setTextCursor(C);
}

AnsiString TCustomMemo::GetSelText() const {
    auto* E = InnerWidget<QPlainTextEdit>();
    if (E == nullptr) return "";
    std::u32string Sel;
    // Copies the selected code points so they can go through the same conversion as GetText.
    for (char32_t Ch : E->textCursor().selectedText().toUcs4())
        Sel.push_back(Ch);
    return textpos::FromU32(textpos::WithCrLf(Sel));
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
    // Unlike the single-line edit, it also asks for all keys.
    Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

// ---- TCustomMaskEdit ------------------------------------------------------------------------

namespace {
// The mask's characters in Qt's input-mask letters.
QString ToQtMask(const AnsiString& Mask) {
    // Only the part before the first ';' is the mask. With no ';' the whole string is used.
    const AnsiString Body = Mask.substr(0, Mask.find(';'));
    QString R;
    for (char C : Body) {
        switch (C) {
            // Qt reads '9' as a required digit and '0' as an optional one, so the two are swapped.
            // For example, the mask "99:99;1;_" becomes "00:00".
            case '0':
                R += '9';
                break;
            case '9':
                R += '0';
                break;
            case 'L':
                R += 'A';
                break;
            case 'l':
                R += 'a';
                break;
            case 'A':
                R += 'N';
                break;
            case 'a':
                R += 'n';
                break;
            case 'X':
            // Both 'X' and 'C' become Qt's required any-character.
            case 'C':
                R += 'X';
                break;
            case 'c':
                R += 'x';
                break;
            case '#':
                R += '#';
                break;
            case '!':
            case '>':
            case '<':
                R += C;
                break;
            default:
                // Characters that Qt treats as mask letters are escaped with a backslash so they
                // stay literal. Any other character is copied as it is.
                if (QString("AaNnXx90Dd#HhBb><!{}[];\\").contains(QChar(C))) R += '\\';
                R += QChar(C);
                break;
        }
    }
    return R;
}
}  // namespace

void TCustomMaskEdit::SetEditMask(const AnsiString& Value) {
    FEditMask = Value;
    // When no widget exists, ApplyToWidget returns at once. The mask is then applied when the
    // widget is built.
    ApplyToWidget();
}

void TCustomMaskEdit::ApplyToWidget() {
    // The base version restores text, limits and font first, and only then is the mask set.
    TCustomEdit::ApplyToWidget();
    if (auto* E = InnerWidget<QLineEdit>()) {
        const QSignalBlocker Block(E);
        E->setInputMask(ToQtMask(FEditMask));
    }
}

void TCustomMaskEdit::ValidateEdit() {
    auto* E = InnerWidget<QLineEdit>();
    // A control with no mask, or with no widget, always passes.
    if (E == nullptr || FEditMask.empty()) return;
    if (!E->hasAcceptableInput())
        throw EConvertError("Invalid input value.  Use escape key to abandon changes");
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
    // Validation runs before the base exit handling, so a thrown EConvertError stops that
    // handling.
    ValidateEdit();
    TCustomEdit::CMExit(Message);
}

// ---- TCustomCombo ---------------------------------------------------------------------------

TCustomCombo::TCustomCombo(TComponent* AOwner)
    : TWidgetControl(AOwner), FItems(std::make_unique<TStringList>()) {
    FWidth = 145;
    FHeight = 21;
    // Any edit to the item list rebuilds or clamps the current selection through ItemsChanged.
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
    SetWindowStyle(GetWindowStyle() | CBS_DROPDOWN);
}

TCustomCombo::~TCustomCombo() {
    Destroying();
    DestroyHandle();
    // The handler is cleared after the handle is gone, so later changes to the list no longer call
    // back into this control.
    FItems->OnChange = nullptr;
}

void TCustomCombo::CreateInnerWidget(TWindowWidget& Window) {
    auto* C = new QComboBox();
    C->setContextMenuPolicy(Qt::NoContextMenu);
    // Both index and edit-text changes report Change, except while ApplyToWidget, SetItemIndex or
    // SetText is syncing.
    QObject::connect(C, &QComboBox::currentIndexChanged, [this](int) {
        GuardedCall(this, [&] {
            if (!FSyncing) Change();
        });
    });
    QObject::connect(C, &QComboBox::editTextChanged, [this](const QString&) {
        GuardedCall(this, [&] {
            if (!FSyncing) Change();
        });
    });
    Window.SetInner(C);
}

void TCustomCombo::ApplyToWidget() {
    auto* C = InnerWidget<QComboBox>();
    if (C == nullptr) return;
    // FSyncing keeps clear, addItem and setCurrentIndex from calling Change while the widget is
    // rebuilt.
    FSyncing = true;
    C->setEditable(FStyle != csDropDownList);
    C->clear();
    for (int i = 0; i < FItems->GetCount(); ++i)
        C->addItem(QString::fromStdString(FItems->GetStrings(i)));
    C->setCurrentIndex(FItemIndex);
    // For an editable combo with no current item, the free text the user typed is restored.
    if (C->isEditable() && FItemIndex < 0) C->setEditText(QString::fromStdString(FSavedText));
    FSyncing = false;
    ApplyFontAndColor();
}

void TCustomCombo::SaveFromWidget() {
    if (auto* C = InnerWidget<QComboBox>()) {
        FItemIndex = C->currentIndex();
        FSavedText = C->currentText().toStdString();
    }
}

void TCustomCombo::ItemsChanged() {
    if (!HasInnerWidget()) {
        // Without a widget, the index is only clamped. For example, index 2 in a list cut down to
        // 2 items becomes -1.
        if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
        return;
    }
    // Current state is saved before the rebuild, because clearing the widget would lose it.
    SaveFromWidget();
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    ApplyToWidget();
}

int TCustomCombo::GetItemIndex() const {
    if (auto* C = InnerWidget<QComboBox>()) return C->currentIndex();
    return FItemIndex;
}

void TCustomCombo::SetItemIndex(int Value) {
    // Any value outside -1 to Count-1 becomes -1.
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    FItemIndex = Value;
    // For -1, FSavedText is kept, so the last text stays as it was.
    if (Value >= 0) FSavedText = FItems->GetStrings(Value);
    if (auto* C = InnerWidget<QComboBox>()) {
        FSyncing = true;
        // The index is set silently, so SetItemIndex itself never calls Change.
        C->setCurrentIndex(Value);
        FSyncing = false;
    }
}

AnsiString TCustomCombo::GetText() const {
    if (auto* C = InnerWidget<QComboBox>()) return C->currentText().toStdString();
    return FSavedText;
}

void TCustomCombo::SetText(const AnsiString& Value) {
    auto* C = InnerWidget<QComboBox>();
    if (FStyle == csDropDownList) {
        // A list-only combo shows an item or nothing.
        SetItemIndex(FItems->IndexOf(Value));
        return;
    }
    FSavedText = Value;
    // The item of that text becomes current, or none.
    FItemIndex = FItems->IndexOf(Value);
    if (C != nullptr) {
        FSyncing = true;
        C->setCurrentIndex(FItemIndex);
        FSyncing = false;
        // This runs outside FSyncing, so editTextChanged then calls Change.
        C->setEditText(QString::fromStdString(Value));
    } else {
        Change();
    }
}

void TCustomCombo::SetStyle(TComboBoxStyle Value) {
    FStyle = Value;
    // Clears the style's drop-down bits before setting the ones for the new style. A style that is
    // neither csDropDownList nor csDropDown sets the value 1.
    std::int32_t S = GetWindowStyle() & ~CBS_DROPDOWNLIST;
    S |= Value == csDropDownList ? CBS_DROPDOWNLIST : Value == csDropDown ? CBS_DROPDOWN : 1;
    SetWindowStyle(S);
    // An existing widget is rebuilt with its current index and text preserved, because setEditable
    // must follow the new style.
    if (HasInnerWidget()) {
        SaveFromWidget();
        ApplyToWidget();
    }
}

void TCustomCombo::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
}

void TCustomCombo::Change() {
    Changed();
    if (OnChange) OnChange(this);
}

// ---- TCustomListBox -------------------------------------------------------------------------

namespace {
// The chosen item: the current one when it is selected. A list taking the focus makes its first
// item current without choosing it.
int SelectedRow(const QListWidget* L) {
    const QListWidgetItem* Item = L->currentItem();
    // For example, when a list gets the focus with row 0 current but not selected, the result is
    // -1.
    return Item != nullptr && Item->isSelected() ? L->currentRow() : -1;
}
}  // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWidgetControl(AOwner), FItems(std::make_unique<TStringList>()) {
    FWidth = 121;
    FHeight = 97;
    SetWindowExStyle(WS_EX_CLIENTEDGE);
    // Any edit to the item list rebuilds the widget and clamps the index through ItemsChanged.
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() {
    Destroying();
    DestroyHandle();
    FItems->OnChange = nullptr;
}

void TCustomListBox::CreateInnerWidget(TWindowWidget& Window) {
    auto* L = new QListWidget();
    L->setFrameStyle(QFrame::NoFrame);
    QObject::connect(L, &QListWidget::currentRowChanged, [this](int) {
        GuardedCall(this, [&] {
            // Row changes call Changed only. No OnChange handler is invoked here.
            if (!FSyncing) Changed();
        });
    });
    Window.SetInner(L);
}

void TCustomListBox::ApplyToWidget() {
    auto* L = InnerWidget<QListWidget>();
    if (L == nullptr) return;
    FSyncing = true;
    L->clear();
    for (int i = 0; i < FItems->GetCount(); ++i)
        L->addItem(QString::fromStdString(FItems->GetStrings(i)));
    // An FItemIndex of -1 leaves no current row.
    L->setCurrentRow(FItemIndex);
    FSyncing = false;
    ApplyFontAndColor();
}

void TCustomListBox::SaveFromWidget() {
    if (auto* L = InnerWidget<QListWidget>()) FItemIndex = SelectedRow(L);
}

void TCustomListBox::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::ItemsChanged() {
    // Without a widget, SaveFromWidget and ApplyToWidget both do nothing, so only the clamp takes
    // effect.
    SaveFromWidget();
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    ApplyToWidget();
}

int TCustomListBox::GetItemIndex() const {
    // A current row that is not selected reads as -1.
    if (auto* L = InnerWidget<QListWidget>()) return SelectedRow(L);
    return FItemIndex;
}

void TCustomListBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    FItemIndex = Value;
    if (auto* L = InnerWidget<QListWidget>()) {
        FSyncing = true;
        // The row is set silently, so SetItemIndex does not call Changed.
        L->setCurrentRow(Value);
        FSyncing = false;
    }
}

// ---- TCustomGroupBox and TCustomRadioGroup --------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 185;
    FHeight = 105;
    // Lets the group box hold child controls.
    FControlStyle.Include(csAcceptsControls);
}

void TCustomGroupBox::SetText(const AnsiString& Value) {
    TWinControl::SetText(Value);
    // Repaints so the new caption is drawn.
    Invalidate();
}

void TCustomGroupBox::PaintWindow(TCanvas* DC) {
    DC->SetFont(GetFont());
    const int H = DC->TextHeight("0");
    DC->GetBrush()->SetColor(clBtnShadow);
    // The frame starts half a text height down, so the caption sits across its top edge. For a
    // text height of 13, the frame top is at 6.
    DC->FrameRect({0, H / 2, GetClientWidth(), GetClientHeight()});
    if (!GetText().empty()) {
        // The caption is drawn with the control's color as brush, 8 pixels in from the left.
        DC->GetBrush()->SetColor(FColor);
        DC->TextOut(8, 0, GetText());
    }
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomRadioGroup::~TCustomRadioGroup() {
    Destroying();
    FItems->OnChange = nullptr;
    // The buttons are created with no owner, so the group deletes them itself.
    for (TRadioButton* B : FButtons)
        delete B;
    FButtons.clear();
}

TRadioButton* TCustomRadioGroup::GetButton(int Index) const {
    if (Index < 0 || Index >= GetButtonCount())
        throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
    return FButtons[static_cast<std::size_t>(Index)];
}

// The buttons are rebuilt from scratch, one per item, whenever the item list changes.
void TCustomRadioGroup::ItemsChanged() {
    for (TRadioButton* B : FButtons)
        delete B;
    FButtons.clear();
    const int Count = FItems->GetCount();
    const int Top = 16;
    // Rows start 16 pixels down and share the height left over, but each row is at least 17
    // pixels. For FHeight 105 and 3 items, the step is (105-16-4)/3 = 28. For 10 items it would be
    // 8, so 17 is used instead.
    const int Step = Count > 0 ? std::max(17, (FHeight - Top - 4) / Count) : 17;
    for (int i = 0; i < Count; ++i) {
        auto* B = new TRadioButton(nullptr);
        B->SetParent(this);
        B->SetBounds(8, Top + i * Step, std::max(0, FWidth - 16), 17);
        B->SetText(FItems->GetStrings(i));
        // Only the button at FItemIndex starts checked. An index past the new count checks no
        // button and is then reset to -1.
        B->SetChecked(i == FItemIndex);
        B->OnClick = [this, B](TObject*) { ButtonClicked(B); };
        FButtons.push_back(B);
    }
    if (FItemIndex >= Count) FItemIndex = -1;
}

void TCustomRadioGroup::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    // The same index returns without calling Changed.
    if (FItemIndex == Value) return;
    FItemIndex = Value;
    for (int i = 0; i < GetButtonCount(); ++i)
        FButtons[static_cast<std::size_t>(i)]->SetChecked(i == Value);
    Changed();
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* Button) {
    auto It = std::find(FButtons.begin(), FButtons.end(), Button);
    // A button that is not in FButtons is ignored.
    if (It == FButtons.end()) return;
    SetItemIndex(static_cast<int>(It - FButtons.begin()));
    if (OnClick) OnClick(this);
}

// ---- TCustomPanel ---------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
    // The panel uses the button face color and does not inherit its parent's color.
    FColor = clBtnFace;
    FParentColor = false;
    FControlStyle.Include(csAcceptsControls);
}

void TCustomPanel::SetText(const AnsiString& Value) {
    TCustomControl::SetText(Value);
    Invalidate();
}

void TCustomPanel::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R = GetClientRect();
    C->GetBrush()->SetColor(FColor);
    C->FillRect(R);
    // Draws a raised edge: highlight on the left and top, then shadow on the right and bottom.
    C->GetPen()->SetColor(clBtnHighlight);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->GetPen()->SetColor(clBtnShadow);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
    if (!GetText().empty()) {
        C->SetFont(GetFont());
        // With a clear brush, the caption does not paint over the fill behind it.
        C->GetBrush()->SetStyle(bsClear);
        const TSize S = C->TextExtent(GetText());
        // Centres the caption. For a width of 185 and a text width of 45, x is 70.
        C->TextOut((R.Width() - S.cx) / 2, (R.Height() - S.cy) / 2, GetText());
    }
}

// ---- Buttons --------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWidgetControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
    FColor = clBtnFace;
    // The widget reports its own clicks; the mouse messages do not click a second time.
    FControlStyle.Exclude(csClickEvents);
}

void TButtonControl::ApplyToWidget() {
    auto* B = InnerWidget<QAbstractButton>();
    if (B == nullptr) return;
    // FSyncing stops the clicked and toggled handlers from reacting to setText and setChecked.
    FSyncing = true;
    B->setText(QString::fromStdString(FText));
    if (auto* Box = qobject_cast<QCheckBox*>(B))
        Box->setCheckState(FState == cbChecked  ? Qt::Checked
                           : FState == cbGrayed ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
    else if (B->isCheckable())
        B->setChecked(FState == cbChecked);
    FSyncing = false;
    ApplyFontAndColor();
}

void TButtonControl::CreateWnd() {
    // Signals are connected only if the inner button exists at this point.
    if (auto* B = InnerWidget<QAbstractButton>()) {
        QObject::connect(B, &QAbstractButton::clicked, [this] {
            if (!FSyncing) Click();
        });
        QObject::connect(B, &QAbstractButton::toggled,
                         [this](bool On) { GuardedCall(this, [&] { WidgetToggled(On); }); });
    }
    TWidgetControl::CreateWnd();
}

// Nothing needs saving here. FState is kept current by WidgetToggled, and FText by SetText.
void TButtonControl::SaveFromWidget() {}

void TButtonControl::WidgetToggled(bool Checked) {
    if (FSyncing) return;
    // A toggle from the widget sets only checked or unchecked, never grayed.
    FState = Checked ? cbChecked : cbUnchecked;
    Changed();
}

AnsiString TButtonControl::GetText() const {
    return FText;
}

void TButtonControl::SetText(const AnsiString& Value) {
    FText = Value;
    if (auto* B = InnerWidget<QAbstractButton>()) B->setText(QString::fromStdString(Value));
}

bool TButtonControl::GetChecked() const {
    return FState == cbChecked;
}

void TButtonControl::SetChecked(bool Value) {
    SetState(Value ? cbChecked : cbUnchecked);
}

void TButtonControl::SetState(TCheckBoxState Value) {
    // An unchanged state returns without calling Changed.
    if (FState == Value) return;
    FState = Value;
    if (HasInnerWidget()) ApplyToWidget();
    Changed();
}

void TButton::CreateInnerWidget(TWindowWidget& Window) {
    Window.SetInner(new QPushButton());
}

void TCheckBox::CreateInnerWidget(TWindowWidget& Window) {
    auto* B = new QCheckBox();
    // User clicks only switch between checked and unchecked. cbGrayed appears only when it is set
    // in code.
    B->setTristate(false);
    Window.SetInner(B);
}

void TRadioButton::CreateInnerWidget(TWindowWidget& Window) {
    auto* B = new QRadioButton();
    // Qt does not uncheck sibling buttons. TCustomRadioGroup::SetItemIndex keeps a single button
    // checked.
    B->setAutoExclusive(false);
    Window.SetInner(B);
}

}  // namespace carrelon
