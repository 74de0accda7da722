/* A recording fake GL for the Linux module, preloaded into the process that
 * drives it (test_glsequence.py): it answers from gl-answers.txt as the
 * emulator's stand-in GL does, records each call's name and enums as
 * gl-calls.txt describes its arguments, and hands GLEW its functions through
 * glXGetProcAddressARB. Its clock moves a millisecond a read, as the
 * emulator's does, so both modules see the same time.
 *
 * Every function takes nine integer arguments: on x86-64 the integer and
 * pointer arguments of any GL call arrive in the same registers and stack
 * slots whatever their declared types, and float arguments go elsewhere. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef uintptr_t Arg;

/* clang-format off */
#define ZEL_GL_FUNCTIONS(X)                                                                                          \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer) X(glBindSampler) \
    X(glBindTexture) X(glBindVertexArray) X(glBlendEquation) X(glBlendEquationSeparate) X(glBlendFunc)               \
    X(glBlendFuncSeparate) X(glBufferData) X(glCheckFramebufferStatus) X(glClampColor) X(glClear) X(glClearBufferfv) \
    X(glClearColor) X(glColorMask) X(glCompileShader) X(glCreateProgram) X(glCreateShader) X(glDeleteBuffers)        \
    X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteShader) X(glDeleteTextures)        \
    X(glDeleteVertexArrays) X(glDisable) X(glDrawArrays) X(glDrawBuffers) X(glEnable) X(glEnableVertexAttribArray)   \
    X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glGenBuffers) X(glGenFramebuffers)                      \
    X(glGenRenderbuffers) X(glGenTextures) X(glGenVertexArrays) X(glGenerateMipmap) X(glGetBooleanv) X(glGetError)   \
    X(glGetFloatv) X(glGetIntegerv) X(glGetProgramInfoLog) X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv)  \
    X(glGetString) X(glGetStringi) X(glGetUniformLocation) X(glIsEnabled) X(glLinkProgram) X(glPointParameteri)      \
    X(glRenderbufferStorage) X(glShaderSource) X(glTexImage2D) X(glTexParameteri) X(glUniform1f) X(glUniform1i)      \
    X(glUniform1iv) X(glUniform1ui) X(glUniform2f) X(glUniform2i) X(glUniform3f) X(glUseProgram)                     \
    X(glVertexAttribPointer) X(glViewport)
/* clang-format on */

enum { MaxLines = 512, MaxLog = 1 << 22 };

static char signatures[MaxLines][2][64];
static int signatureCount;
static char answers[MaxLines][3][96];
static int answerCount;
static char* log;
static size_t logUsed;
static unsigned nextName = 1;
static long long clockNs = 1000000000LL;

static void ReadTable(const char* variable, int columns) {
    const char* path = getenv(variable);
    FILE* f = path ? fopen(path, "r") : NULL;
    if (!f) {
        fprintf(stderr, "RecordingGL: %s names no readable file\n", variable);
        exit(70);
    }
    char line[256];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\n")] = '\0';
        if (line[0] == '#' || line[0] == '\0')
            continue;
        char* save = NULL;
        char* a = strtok_r(line, " \t", &save);
        char* b = strtok_r(NULL, " \t", &save);
        char* rest = save ? save + strspn(save, " \t") : "";
        if (!a || !b)
            continue;
        if (columns == 2 && signatureCount < MaxLines) {
            snprintf(signatures[signatureCount][0], 64, "%s", a);
            snprintf(signatures[signatureCount][1], 64, "%s", strcmp(b, "-") ? b : "");
            ++signatureCount;
        } else if (columns == 3 && answerCount < MaxLines) {
            snprintf(answers[answerCount][0], 96, "%s", a);
            snprintf(answers[answerCount][1], 96, "%s", b);
            snprintf(answers[answerCount][2], 96, "%s", rest);
            ++answerCount;
        }
    }
    fclose(f);
}

static void Load(void) {
    if (log)
        return;
    log = calloc(MaxLog, 1);
    ReadTable("ZEL_GL_CALLS", 2);
    ReadTable("ZEL_GL_ANSWERS", 3);
}

static const char* Signature(const char* name) {
    for (int i = 0; i < signatureCount; ++i)
        if (!strcmp(signatures[i][0], name))
            return signatures[i][1];
    return NULL;
}

static const char* Answer(const char* name, unsigned key) {
    const char* any = NULL;
    for (int i = 0; i < answerCount; ++i) {
        if (strcmp(answers[i][0], name))
            continue;
        if (!strcmp(answers[i][1], "*"))
            any = answers[i][2];
        else if (strtoul(answers[i][1], NULL, 16) == key)
            return answers[i][2];
    }
    return any;
}

static void Append(const char* text) {
    size_t n = strlen(text);
    if (logUsed + n + 1 < MaxLog) {
        memcpy(log + logUsed, text, n);
        logUsed += n;
    }
}

static Arg Call(const char* name, const Arg* a) {
    Load();
    const char* sig = Signature(name);
    char entry[256];
    snprintf(entry, sizeof entry, "%s", name);
    Append(entry);
    if (!sig) {
        Append(" unknown\n");
        return 0;
    }
    for (size_t i = 0; sig[i]; ++i) {
        if (sig[i] == 'E' || sig[i] == 'Q') {
            snprintf(entry, sizeof entry, " %u", (unsigned)a[i]);
            Append(entry);
        }
    }
    Append("\n");
    if (strchr(sig, 'G')) {
        unsigned* out = (unsigned*)a[1];
        for (unsigned i = 0; i < (unsigned)a[0]; ++i)
            out[i] = nextName++;
    } else if (!strcmp(name, "glCreateProgram") || !strcmp(name, "glCreateShader") ||
               !strcmp(name, "glGetUniformLocation")) {
        return nextName++;
    } else if (!strcmp(name, "glGetString")) {
        return (Arg)Answer(name, (unsigned)a[0]);
    } else if (!strcmp(name, "glCheckFramebufferStatus") || !strcmp(name, "glIsEnabled")) {
        const char* value = Answer(name, (unsigned)a[0]);
        return value ? strtoul(value, NULL, 0) : 0;
    } else if (strchr(sig, 'Q')) {
        size_t at = (size_t)(strchr(sig, 'Q') - sig);
        const char* value = Answer(name, (unsigned)a[at]);
        char copy[96];
        snprintf(copy, sizeof copy, "%s", value ? value : "0");
        char* save = NULL;
        int i = 0;
        for (char* t = strtok_r(copy, " ", &save); t; t = strtok_r(NULL, " ", &save), ++i) {
            if (!strcmp(name, "glGetFloatv"))
                ((float*)a[at + 1])[i] = strtof(t, NULL);
            else if (!strcmp(name, "glGetBooleanv"))
                ((unsigned char*)a[at + 1])[i] = (unsigned char)strtol(t, NULL, 0);
            else
                ((int*)a[at + 1])[i] = (int)strtol(t, NULL, 0);
        }
    }
    return 0;
}

#define ZEL_DEFINE(name)                                                                                     \
    Arg name(Arg a0, Arg a1, Arg a2, Arg a3, Arg a4, Arg a5, Arg a6, Arg a7, Arg a8) {                       \
        const Arg a[9] = {a0, a1, a2, a3, a4, a5, a6, a7, a8};                                               \
        return Call(#name, a);                                                                               \
    }
ZEL_GL_FUNCTIONS(ZEL_DEFINE)

#define ZEL_ENTRY(name) {#name, (void*)name},
static const struct {
    const char* name;
    void* function;
} entries[] = {ZEL_GL_FUNCTIONS(ZEL_ENTRY)};

/* GLX 1.2's one function GLEW needs: no display, which GLEW reports and our
 * start-up forgives when a context is current. */
static void* glXGetCurrentDisplay(void) {
    return NULL;
}

void* glXGetProcAddressARB(const unsigned char* name) {
    if (!strcmp((const char*)name, "glXGetCurrentDisplay"))
        return (void*)glXGetCurrentDisplay;
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i)
        if (!strcmp(entries[i].name, (const char*)name))
            return entries[i].function;
    return NULL;
}

void* glXGetProcAddress(const unsigned char* name) {
    return glXGetProcAddressARB(name);
}

int clock_gettime(clockid_t clock, struct timespec* ts) {
    (void)clock;
    clockNs += 1000000;
    ts->tv_sec = clockNs / 1000000000LL;
    ts->tv_nsec = clockNs % 1000000000LL;
    return 0;
}

/* The calls recorded so far, one a line; the driver reads them. */
const char* zel_recorded_calls(void) {
    Load();
    return log;
}
