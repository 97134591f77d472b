@REM 選択した文字の基点を上下反転します（Quorrin・画面なし）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を上下反転する文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
quorrin-flip.exe --host --type ud JWC_TEMP.TXT
