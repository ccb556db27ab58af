#include "PelmoraDesignSystem/foundations/PelmoraColors.h"

namespace {
UIColorRef rgb(int red, int green, int blue, CGFloat alpha = 1.0) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}
} // namespace

UIColorRef PelmoraColors::neutrals40() {
    return rgb(205, 208, 214);
}
UIColorRef PelmoraColors::neutrals00() {
    return rgb(255, 255, 255);
}
UIColorRef PelmoraColors::neutrals10() {
    return rgb(250, 250, 250);
}
UIColorRef PelmoraColors::neutrals20() {
    return rgb(240, 240, 241);
}
UIColorRef PelmoraColors::neutrals60() {
    return rgb(161, 168, 174);
}
UIColorRef PelmoraColors::neutrals100() {
    return rgb(37, 40, 43);
}
UIColorRef PelmoraColors::transparent() {
    return neutrals40()->colorWithAlphaComponent(0.6);
}
UIColorRef PelmoraColors::primaryColor() {
    return rgb(72, 168, 0);
}
UIColorRef PelmoraColors::secondaryColor() {
    return rgb(0, 95, 255);
}
UIColorRef PelmoraColors::bgColor() {
    return rgb(232, 233, 235);
}
UIColorRef PelmoraColors::green10() {
    return rgb(238, 255, 219);
}
UIColorRef PelmoraColors::green50() {
    return rgb(8, 184, 0);
}
UIColorRef PelmoraColors::green60() {
    return rgb(4, 142, 15);
}
UIColorRef PelmoraColors::text100() {
    return neutrals100();
}
UIColorRef PelmoraColors::text80() {
    return rgb(109, 114, 120);
}
UIColorRef PelmoraColors::text00() {
    return neutrals00();
}
UIColorRef PelmoraColors::text10() {
    return neutrals10();
}
UIColorRef PelmoraColors::text20() {
    return neutrals20();
}
UIColorRef PelmoraColors::text50() {
    return neutrals40();
}
UIColorRef PelmoraColors::blue10() {
    return rgb(227, 246, 255);
}
UIColorRef PelmoraColors::blue50() {
    return rgb(0, 121, 255);
}
UIColorRef PelmoraColors::red10() {
    return rgb(255, 240, 240);
}
UIColorRef PelmoraColors::red50() {
    return rgb(221, 23, 23);
}
UIColorRef PelmoraColors::yellow10() {
    return rgb(255, 252, 219);
}
UIColorRef PelmoraColors::yellow50() {
    return rgb(255, 213, 0);
}
