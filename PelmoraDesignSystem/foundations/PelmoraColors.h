#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/drawing/UIColor.h"

/// The palette: every colour a component paints comes from one of these tokens. Each read
/// makes a new colour; equal tokens compare equal by components. Values are device RGB, each
/// component a whole number of 255ths, shown as hex; alpha is 1 unless given after "@".
struct PELMORA_EXPORT PelmoraColors {
    static UIColorRef neutrals40();     ///< #CDD0D6
    static UIColorRef neutrals00();     ///< #FFFFFF
    static UIColorRef neutrals10();     ///< #FAFAFA
    static UIColorRef neutrals20();     ///< #F0F0F1
    static UIColorRef neutrals60();     ///< #A1A8AE
    static UIColorRef neutrals100();    ///< #25282B
    static UIColorRef transparent();    ///< #CDD0D6 @ 0.6 (neutrals40 at alpha 0.6, not clear)
    static UIColorRef primaryColor();   ///< #48A800
    static UIColorRef secondaryColor(); ///< #005FFF
    static UIColorRef bgColor();        ///< #E8E9EB
    static UIColorRef green10();        ///< #EEFFDB
    static UIColorRef green50();        ///< #08B800
    static UIColorRef green60();        ///< #048E0F
    static UIColorRef text100();        ///< #25282B (same colour as neutrals100)
    static UIColorRef text80();         ///< #6D7278
    static UIColorRef text00();         ///< #FFFFFF (same colour as neutrals00)
    static UIColorRef text10();         ///< #FAFAFA (same colour as neutrals10)
    static UIColorRef text20();         ///< #F0F0F1 (same colour as neutrals20)
    static UIColorRef text50();         ///< #CDD0D6 (same colour as neutrals40)
    static UIColorRef blue10();         ///< #E3F6FF
    static UIColorRef blue50();         ///< #0079FF
    static UIColorRef red10();          ///< #FFF0F0
    static UIColorRef red50();          ///< #DD1717
    static UIColorRef yellow10();       ///< #FFFCDB
    static UIColorRef yellow50();       ///< #FFD500
};
