package android.view;
public class View {
    public static final int VISIBLE = 0, INVISIBLE = 4;
    public interface OnClickListener { void onClick(View v); }
    public View(android.content.Context context) {}
    public void setOnClickListener(OnClickListener l) {}
    public void setClickable(boolean clickable) {}
    public void setVisibility(int visibility) {}
    public void setBackgroundColor(int color) {}
}
