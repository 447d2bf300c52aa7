; The Windows installer: Tildora.exe and tildora-cli.exe, the licence and LEEME.txt under Program
; Files, a Start-menu shortcut, Tildora under "Open with" for .htm and .html pages (the default
; program stays as it was), and an uninstaller listed among the installed programs. "/S" installs
; and uninstalls without a window. Neither half-succeeds: while a Tildora program runs, its
; files cannot be replaced, so both ask to close it (with /S they end with status 2 and touch
; nothing). Installing to another folder first removes the install before. Built by the Windows
; build's "instalador" target, which defines VERSION, VERSION_NUMEROS, CARPETA (the files to
; install), ICONO, SALIDA and EN_MARCHA (the object a running Tildora program holds).
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define CLAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tildora"
!define APLICACION "Software\Classes\Applications\Tildora.exe"

Name "Tildora ${VERSION}"
OutFile "${SALIDA}"
InstallDir "$PROGRAMFILES\Tildora"
InstallDirRegKey HKLM "${CLAVE}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "Tildora ${VERSION}"

VIProductVersion "${VERSION_NUMEROS}"
VIAddVersionKey /LANG=3082 "ProductName" "Tildora ${VERSION}"
VIAddVersionKey /LANG=3082 "FileDescription" "Instalador de Tildora ${VERSION}"
VIAddVersionKey /LANG=3082 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "CompanyName" "Quelmar"
VIAddVersionKey /LANG=3082 "LegalCopyright" "Quelmar, licencia MIT"

!define MUI_ICON "${ICONO}"
!define MUI_UNICON "${ICONO}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
; The last step stays on screen until Siguiente.
!define MUI_FINISHPAGE_NOAUTOCLOSE

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${CARPETA}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Offered, not chosen: Intro on the last page just closes the installer.
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tildora.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

; Waits until no Tildora program runs: Reintentar looks again, Cancelar (and /S) ends with
; status 2 before anything is touched. The object is in every session's namespace; one that
; another user's program holds may not be opened, and is there all the same.
!macro CERRADO un
Function ${un}Cerrado
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\${EN_MARCHA}") p.r0 ?e'
    Pop $1
    ${If} $0 <> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 <> 5
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Tildora está abierto, y sus ficheros no se pueden cambiar mientras tanto.$\r$\n$\r$\nCierra la ventana de Tildora y espera a que termine tildora-cli; luego pulsa Reintentar." \
      /SD IDCANCEL IDRETRY seguir
    SetErrorLevel 2
    Quit
    seguir:
  ${Loop}
FunctionEnd
!macroend
!insertmacro CERRADO ""
!insertmacro CERRADO "un."

; Removes the folders from $0 up to $1, the highest that the install made, each only if empty;
; none when the install made none.
!macro QUITAR_CARPETAS un
Function ${un}QuitarCarpetas
  StrLen $2 $1
  StrCpy $3 $0 $2
  ${If} $1 == ""
  ${OrIf} $3 != $1
    Return
  ${EndIf}
  ${Do}
    RMDir $0
    ${IfThen} $0 == $1 ${|} ${Break} ${|}
    ${${un}GetParent} $0 $0
  ${LoopUntil} $0 == ""
FunctionEnd
!macroend
!insertmacro QUITAR_CARPETAS ""
!insertmacro QUITAR_CARPETAS "un."

Function .onInit
  Call Cerrado
FunctionEnd

Function un.onInit
  Call un.Cerrado
FunctionEnd

Section "Tildora"
  SetShellVarContext all
  ; A program started while the pages were shown.
  Call Cerrado

  ; An install in another folder goes first, or it would be left behind with no entry.
  ReadRegStr $4 HKLM "${CLAVE}" "InstallLocation"
  ReadRegStr $5 HKLM "${CLAVE}" "CarpetaCreada"
  ${If} $4 != ""
  ${AndIf} $4 != $INSTDIR
  ${AndIf} ${FileExists} "$4\Desinstalar.exe"
    DetailPrint "Quitando la instalación anterior, en $4"
    ExecWait '"$4\Desinstalar.exe" /S _?=$4' $6
    ${If} $6 <> 0
      MessageBox MB_OK|MB_ICONSTOP \
        "No se ha podido quitar la instalación anterior de Tildora, en $4. No se ha instalado nada." \
        /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    ; Run in place, the uninstaller cannot remove itself, nor so its folders.
    Delete "$4\Desinstalar.exe"
    StrCpy $0 $4
    StrCpy $1 $5
    Call QuitarCarpetas
  ${EndIf}

  ; The highest folder that does not exist yet, which the uninstaller may remove again.
  StrCpy $7 ""
  StrCpy $0 $INSTDIR
  ${Do}
    ${IfThen} ${FileExists} "$0\*.*" ${|} ${Break} ${|}
    StrCpy $7 $0
    ${GetParent} $0 $0
  ${LoopUntil} $0 == ""
  ${If} $7 == ""
  ${AndIf} $INSTDIR == $4
    StrCpy $7 $5
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${CARPETA}\Tildora.exe"
  File "${CARPETA}\tildora-cli.exe"
  File "${CARPETA}\LICENSE.txt"
  File "${CARPETA}\LEEME.txt"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateShortcut "$SMPROGRAMS\Tildora.lnk" "$INSTDIR\Tildora.exe"

  WriteRegStr HKLM "${CLAVE}" "DisplayName" "Tildora ${VERSION}"
  WriteRegStr HKLM "${CLAVE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLAVE}" "Publisher" "Quelmar"
  WriteRegStr HKLM "${CLAVE}" "DisplayIcon" "$INSTDIR\Tildora.exe,0"
  WriteRegStr HKLM "${CLAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLAVE}" "CarpetaCreada" "$7"
  WriteRegStr HKLM "${CLAVE}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKLM "${CLAVE}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegStr HKLM "${CLAVE}" "URLInfoAbout" "https://tildora.example/"
  WriteRegDWORD HKLM "${CLAVE}" "NoModify" 1
  WriteRegDWORD HKLM "${CLAVE}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${CLAVE}" "EstimatedSize" $0

  ; "Open with" for web pages, without becoming the program they open with.
  WriteRegStr HKLM "${APLICACION}" "FriendlyAppName" "Tildora"
  WriteRegStr HKLM "${APLICACION}\shell\open\command" "" '"$INSTDIR\Tildora.exe" "%1"'
  WriteRegStr HKLM "${APLICACION}\SupportedTypes" ".htm" ""
  WriteRegStr HKLM "${APLICACION}\SupportedTypes" ".html" ""
  WriteRegStr HKLM "Software\Classes\.htm\OpenWithList\Tildora.exe" "" ""
  WriteRegStr HKLM "Software\Classes\.html\OpenWithList\Tildora.exe" "" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Only what the installer put there, and the folders it made, each only if nothing else is in it.
Section "Uninstall"
  SetShellVarContext all
  Call un.Cerrado
  ReadRegStr $1 HKLM "${CLAVE}" "CarpetaCreada"
  Delete "$SMPROGRAMS\Tildora.lnk"
  Delete "$INSTDIR\Tildora.exe"
  Delete "$INSTDIR\tildora-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LEEME.txt"
  Delete "$INSTDIR\Desinstalar.exe"
  StrCpy $0 $INSTDIR
  Call un.QuitarCarpetas
  DeleteRegKey HKLM "${APLICACION}"
  DeleteRegKey HKLM "Software\Classes\.htm\OpenWithList\Tildora.exe"
  DeleteRegKey HKLM "Software\Classes\.html\OpenWithList\Tildora.exe"
  DeleteRegKey HKLM "${CLAVE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
