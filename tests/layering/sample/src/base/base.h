/*
 * Declares Base, the function that Top and Side both call.
 */
#pragma once

int Base();
