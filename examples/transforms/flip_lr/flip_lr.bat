@REM 選択した文字の基点を左右反転します（Python の例）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を左右反転する文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
py -3 flip_lr.py JWC_TEMP.TXT
