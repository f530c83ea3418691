#pragma once

// Makes every picture button reachable by assistive technology: a button with its accessible
// name and a "press" action that does what a click on it does. Safe to call more than once.
void InstallImageAccessibility();
