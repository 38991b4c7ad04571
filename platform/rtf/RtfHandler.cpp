/*
 * Empty defaults, so a handler overrides only the events it needs.
 */
#include "RtfHandler.h"

void RtfHandler::text(const QString&, const RtfCharFormat&) {}
void RtfHandler::tab(const RtfCharFormat&) {}
void RtfHandler::paragraphEnd(const RtfCharFormat&) {}
void RtfHandler::groupOpen() {}
void RtfHandler::groupClose() {}
