package android.view;
public class Gravity { public static final int CENTER = 17, TOP = 48, BOTTOM = 80, END = 8388613; }
