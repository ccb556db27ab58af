#pragma once

/// The on-screen keyboards a text input can ask for, with the platform's raw values.
enum class UIKeyboardType : long {
    defaultType = 0, // "default" is a keyword
    asciiCapable = 1,
    numbersAndPunctuation = 2,
    URL = 3,
    numberPad = 4,
    phonePad = 5,
    namePhonePad = 6,
    emailAddress = 7,
    decimalPad = 8,
    twitter = 9,
    webSearch = 10,
    asciiCapableNumberPad = 11,
};
