// What a reader sees of a page: its text without markup, and its title, as the search matches them.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// True when the page declares UTF-8 ("charset=utf-8" in its head); otherwise its bytes are
// code page 1252.
bool PageIsUtf8(std::string_view page);

// The page's text as the browser's inner text of a body holding the page gives it, in code
// page 1252: tags and comments dropped, the contents of head-only elements (title, script,
// style) left out, every entity decoded (named and numeric), white space folded to one blank,
// line breaks for <br> and block elements. Characters CP1252 cannot hold become '?', as the
// conversion to the ANSI code page does.
std::string PageText(std::string_view page);

// The text between "<title>" and "</title>" (case-blind), with only the seven German entities
// decoded: &auml; &ouml; &uuml; &szlig; &Auml; &Ouml; &Uuml;. Empty without an opening tag or
// without a closing one. Bytes stay in the page's own encoding. One line: white space with a
// line break or a tab in it is one blank, and none at either end.
std::string PageTitle(std::string_view page);

// Every HTML entity (named ones of HTML 4 and numeric ones) in UTF-8 text decoded to UTF-8, as
// the browser reads them; text that is no entity stays as it is.
std::string DecodeEntitiesUtf8(std::string_view utf8);

// The seven German entities decoded in text, in the given encoding.
std::string DecodeGermanEntities(std::string_view text, bool utf8);

}  // namespace viewer
