#pragma once

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/drawing/UIColor.h"

#include <cstdint>
#include <string>
#include <string_view>

/// How an assignment changes a multi-line field's text colour.
enum class MultilineTextColor {
    unchanged,
    placeholder, ///< text50: the field is showing its placeholder
    typing,      ///< text100: the field is showing real content
};

/// What a multi-line field does with its text: the text it ends with, its colour and whether
/// the caret goes to the start of the document.
struct PELMORA_EXPORT MultilineTextUpdate {
    std::string text;
    MultilineTextColor color = MultilineTextColor::unchanged;
    bool caretToStart = false;

    /// Whether the field shows its placeholder afterwards, given whether it did before.
    bool showsPlaceholder(bool wasShowing) const {
        return color == MultilineTextColor::unchanged ? wasShowing
                                                      : color == MultilineTextColor::placeholder;
    }
    friend bool operator==(const MultilineTextUpdate&, const MultilineTextUpdate&) = default;
};

/// What a multi-line field answers when the toolkit proposes an edit.
struct PELMORA_EXPORT MultilineEditDecision {
    enum class Action {
        accept, ///< let the toolkit apply the edit (it then reports the change itself)
        refuse, ///< leave everything as it is
        replace ///< refuse the toolkit's edit, apply `update`, call back with `reportedText`
    };
    Action action = Action::refuse;
    /// For `replace`: already the final look, so the field sets it without applying
    /// InputRules::assignMultilineText to it again.
    MultilineTextUpdate update;
    std::string reportedText;
};

/// The rules that the text inputs share. Pure functions of their arguments (the currency rule
/// also of a locale): the fields only apply what these return.
///
/// Ranges are in UTF-16 code units, as the toolkit hands them out. An edit whose range does
/// not lie inside the text, or that would cut a surrogate pair in half, cannot be applied
/// without inventing or breaking text: every rule refuses it, whatever the length limit.
/// Lengths are user-perceived characters (extended grapheme clusters).
struct PELMORA_EXPORT InputRules {
    /// Single-line edit acceptance: the text with `range` replaced by `replacement` must be at
    /// most `maxLength` characters long; `maxLength` ≤ 0 means no limit.
    static bool acceptsSingleLineEdit(std::string_view text, NSRange range,
                                      std::string_view replacement, std::int64_t maxLength);

    /// Currency regrouping of a field's whole text after an edit, for `locale` (null: the
    /// current locale). Empty stays empty; otherwise the text is read as an amount, formatted in
    /// the locale's decimal style, and the result's commas turned into full stops: "1234567"
    /// reads back as "1.234.567" in a comma or a full-stop locale.
    ///
    /// An amount is one optional sign ("-", "+" or the locale's minus sign) before digits (ASCII
    /// or the locale's own), with separators anywhere that are simply dropped: full stops, and
    /// the locale's grouping and decimal separators unless they are commas. Where the locale
    /// groups with a space of any kind, a plain, a no-break and a narrow no-break space all
    /// count as its separator. Any other text, exponents, "inf" and "nan" included, or text
    /// without digits, gives "0". The digits are never read into a floating-point number, so an
    /// amount keeps every digit however long it is.
    ///
    /// Since the locale's own symbols read back, regrouping the result changes nothing, and
    /// the text stays an amount on the next keystroke instead of collapsing to "0".
    static std::string regroupCurrency(std::string_view text, const NSLocaleRef& locale = nullptr);

    /// Multi-line placeholder display, applied after each assignment of the field's text from
    /// outside the rules (the host, the component). `showingPlaceholder` is whether the text
    /// colour is the placeholder colour now.
    ///  - empty text: the placeholder in text50, caret to the start;
    ///  - other text while the placeholder shows: the text becomes content, in text100;
    ///  - otherwise: nothing changes.
    /// Without a placeholder (empty string) an empty field is simply empty content: it never
    /// enters the placeholder look, so applying the rule to its own result changes nothing.
    static MultilineTextUpdate assignMultilineText(std::string_view text, bool showingPlaceholder,
                                                   std::string_view placeholder);

    /// Multi-line edit decision.
    ///  - An edit that empties the field is replaced by showing the placeholder (as
    ///    assignMultilineText("") does), reported as "".
    ///  - Typing or pasting while the placeholder shows replaces the whole text with the
    ///    replacement, in text100, reported as it is; refused when the replacement alone is
    ///    longer than a positive `maxLength`.
    ///  - While the placeholder shows, an edit that inserts nothing is refused: the placeholder
    ///    is not content, so nothing of it can be deleted.
    ///  - Any other edit is accepted when `maxLength` < 1 or the result is at most
    ///    `maxLength` characters long.
    static MultilineEditDecision decideMultilineEdit(std::string_view text, NSRange range,
                                                     std::string_view replacement,
                                                     bool placeholderShown,
                                                     std::string_view placeholder,
                                                     std::int64_t maxLength);

    /// The character counter: "<length>/<maxLength>", as in "12/200" (and "5/0" without limit).
    static std::string counterText(std::string_view text, std::int64_t maxLength);

    /// The multi-line field's placeholder colour (text50) and typing colour (text100).
    static UIColorRef placeholderTextColor();
    static UIColorRef typingTextColor();
    static UIColorRef textColor(MultilineTextColor color);
};
